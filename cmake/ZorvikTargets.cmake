# zorvik_library(NAME FOLDER [FOLDERS MORE...] DEPS ...): a static library of every .cpp in FOLDER and
# in the FOLDERS named beside it (not other sub-folders, which are libraries of their own).
#
# Each library sees its own folders' headers and, through the libraries it links (DEPS, public), those
# of the layers below it; nothing above, nor a lower library it does not link (the network half does not
# link the engine's interface toolkit, so no toolkit header compiles under net/). A lower layer that needs something of a higher one gets a seam
# (an interface the higher layer fills), never an include: an include that reaches up does not compile.
# A program's entry (ZORVIK_PROGRAM_SOURCES) is its own source, not part of its folder's library.
set(ZORVIK_ALL_LIBS "")
set(ZORVIK_PROGRAM_SOURCES Engine/Platform/EngEntry_PC.cpp net/lobbyserver/ZorvikLobbyServer.cpp
  server/webservice/ZorvikWebService.cpp)

# The libraries' sources are compiled a few to a file (CMake's unity build): most of a library source's
# compile is parsing the standard and game headers it shares with its neighbours, which a batch parses
# once. 0 compiles each source on its own (to find which file a compiler message belongs to, say).
set(ZORVIK_LIB_UNITY_BATCH 8 CACHE STRING "Library sources compiled together in one unity file (0: none)")
# Sources compiled on their own all the same: the menus' collection controllers (each names its layout
# table and window alias alike), files that define macros or switch code generation (a batch would carry
# them into the files after them), files with a helper at file scope of a neighbour's name, and the
# punch-through plug-ins, which the facilitator links without the rest of NAT traversal, and the account
# requests, which name the helpers of AccountTransport.h through a using-directive; and the engine's own
# files that draw text (the fonts) or serve the interface (the controllers, going online, the picture
# chooser, the display modes), so that a program of the engine's core and pictures (the session's tests)
# takes none of them with a batch. A source
# that clashes with another in its batch fails to compile: give its helper a name of its own, move a
# shared one to the header of its concept, or add the file here.
set(ZORVIK_UNITY_ALONE
  Engine/Base/EngDebug.cpp
  Engine/EngControllers.cpp
  Engine/EngGoOnline.cpp
  Engine/EngPictureChooser.cpp
  Engine/Graphics/EngFont.cpp
  Engine/Graphics/EngFontDraw.cpp
  Engine/Graphics/EngImageDecode.cpp
  Engine/EngResModes.cpp
  Engine/Graphics/EngLights.cpp
  Engine/Graphics/EngQuadBatchGL.cpp
  Engine/Platform/EngLazyLibrary_PC.cpp
  game/match/ComputerShots.cpp
  game/match/ComputerShotsAvx2.cpp
  game/match/ComputerShotsAvx512.cpp
  game/match/ComputerShotsSse4.cpp
  game/match/ControlModes.cpp
  game/players/TUser.cpp
  game/program/CameraOptions.cpp
  game/program/DemoScreen.cpp
  game/program/MainRoadScreens.cpp
  game/program/ModeScreen.cpp
  game/program/MpMatchScreens.cpp
  game/program/MpPreGameScreen.cpp
  game/program/MpSetupExchange.cpp
  game/program/PracticeScreen.cpp
  game/program/ReplayScreens.cpp
  game/program/ZorvikScreens.cpp
  game/program/ZorvikSkin.cpp
  game/screens/AccountLayouts.cpp
  game/screens/AccountScreensSignIn.cpp
  net/lobby/MpLobbyGames.cpp
  net/lobby/MpLobbyGamesJoin.cpp
  net/lobby/MpLobbyGamesHandshake.cpp
  net/lobby/MpLobbyGamesConnect.cpp
  net/lobby/MpLobbyGamesRemoval.cpp
  net/lobby/MpLobbyGamesStart.cpp
  net/session/SessionSleep.cpp
  net/session/NetworkGame.cpp
  net/nat/MpNatPunchthrough.cpp
  game/netmatch/MpControl.cpp
  online/GoogleLogin.cpp
  online/AccountAvatars.cpp
  online/AccountTokens.cpp
  online/AccountWeb.cpp
  online/AccountWebEncrypted.cpp
)
function(zorvik_library name folder)
  cmake_parse_arguments(ZL "" "" "FOLDERS;DEPS" ${ARGN})
  set(srcs "")
  set(dirs "")
  set(folder_index 0)
  foreach(f ${folder} ${ZL_FOLDERS})
    file(GLOB s CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${f}/*.cpp)
    list(APPEND srcs ${s})
    list(APPEND dirs ${CMAKE_SOURCE_DIR}/${f})
    # A folder's sources are batched among themselves: a program that needs one folder of a library (a
    # texture of the engine's graphics) takes no batch of another (the engine's toolkit) with it.
    foreach(src ${s})
      set_property(SOURCE ${src} PROPERTY ZORVIK_FOLDER_INDEX ${folder_index})
    endforeach()
    math(EXPR folder_index "${folder_index} + 1")
  endforeach()
  foreach(program ${ZORVIK_PROGRAM_SOURCES})
    list(REMOVE_ITEM srcs ${CMAKE_SOURCE_DIR}/${program})
  endforeach()
  if(NOT srcs)
    set(srcs ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${srcs})
  if(ZORVIK_LIB_UNITY_BATCH GREATER 0)
    # Each source's batch follows from its place among all the library's sources, those compiled alone
    # included, so that taking a source out of its batch leaves the other batches as they were.
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    set(index 0)
    set(last_folder 0)
    foreach(src ${srcs})
      get_property(src_folder SOURCE ${src} PROPERTY ZORVIK_FOLDER_INDEX)
      if(NOT src_folder EQUAL last_folder)
        set(index 0)
        set(last_folder ${src_folder})
      endif()
      string(REPLACE "${CMAKE_SOURCE_DIR}/" "" relative ${src})
      if(NOT relative MATCHES "CollectionController\\.cpp$" AND NOT relative IN_LIST ZORVIK_UNITY_ALONE)
        math(EXPR batch "${index} / ${ZORVIK_LIB_UNITY_BATCH}")
        if(src_folder EQUAL 0)
          set_source_files_properties(${src} PROPERTIES UNITY_GROUP batch${batch})
        else()
          set_source_files_properties(${src} PROPERTIES UNITY_GROUP batch${src_folder}_${batch})
        endif()
      endif()
      math(EXPR index "${index} + 1")
    endforeach()
  endif()
  target_include_directories(${name} PUBLIC ${dirs})
  target_link_libraries(${name} PUBLIC ${ZL_DEPS})
  set(ZORVIK_ALL_LIBS ${ZORVIK_ALL_LIBS} ${name} PARENT_SCOPE)
endfunction()
