# zorvik_library(NAME FOLDER [PLATFORM SUBFOLDER] DEPS ...): a static library of every .cpp in FOLDER
# (not its sub-folders, which are libraries of their own). PLATFORM names a sub-folder of platform back
# ends that belongs to this library (the engine's Engine/Platform); its entry point EngEntry_PC.cpp is
# the game program's own source, not part of the library.
set(ZORVIK_ALL_LIBS "")
function(zorvik_library name folder)
  cmake_parse_arguments(ZL "" "PLATFORM" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  if(ZL_PLATFORM)
    file(GLOB platform_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/${ZL_PLATFORM}/*.cpp)
    list(FILTER platform_srcs EXCLUDE REGEX "/EngEntry_PC\\.cpp$")
    list(APPEND srcs ${platform_srcs})
  endif()
  if(NOT srcs)
    set(srcs ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${srcs})
  target_link_libraries(${name} PUBLIC ${ZL_DEPS})
  set(ZORVIK_ALL_LIBS ${ZORVIK_ALL_LIBS} ${name} PARENT_SCOPE)
endfunction()

# The subsystems call each other both ways (the engine calls the game's Main* functions, the match
# calls the program's Game getters), so every program links all of them in one rescanned group.
macro(zorvik_finish_libraries)
  add_library(zorvik_all_libs INTERFACE)
  string(REPLACE ";" "," _zl "${ZORVIK_ALL_LIBS}")
  target_link_libraries(zorvik_all_libs INTERFACE "$<LINK_GROUP:RESCAN,${_zl}>" zorvik_deps)
endmacro()
