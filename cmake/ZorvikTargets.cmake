# zorvik_library(NAME FOLDER [FOLDERS MORE...] DEPS ...): a static library of every .cpp in FOLDER and
# in the FOLDERS named beside it (not other sub-folders, which are libraries of their own).
#
# Each library sees its own folders' headers and, through the libraries it links (DEPS, public), those
# of the layers below it; nothing above. A lower layer that needs something of a higher one gets a seam
# (an interface the higher layer fills), never an include: an include that reaches up does not compile.
# The process entry EngEntry_PC.cpp is the game program's own source, not part of the engine library.
set(ZORVIK_ALL_LIBS "")
function(zorvik_library name folder)
  cmake_parse_arguments(ZL "" "" "FOLDERS;DEPS" ${ARGN})
  set(srcs "")
  set(dirs "")
  foreach(f ${folder} ${ZL_FOLDERS})
    file(GLOB s CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${f}/*.cpp)
    list(APPEND srcs ${s})
    list(APPEND dirs ${CMAKE_SOURCE_DIR}/${f})
  endforeach()
  list(FILTER srcs EXCLUDE REGEX "/EngEntry_PC\\.cpp$")
  if(NOT srcs)
    set(srcs ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${dirs})
  target_link_libraries(${name} PUBLIC ${ZL_DEPS})
  set(ZORVIK_ALL_LIBS ${ZORVIK_ALL_LIBS} ${name} PARENT_SCOPE)
endfunction()
