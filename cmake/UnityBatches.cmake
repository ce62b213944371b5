# zorvik_unity_batches(<var> <prefix> <size> <sources>...): the sources in files of <size> includes each,
# in their order, written to batches/<prefix>_<n>.cpp in the current build folder (a file is written only
# when its text changed); <var> gets the batch files. Our own files rather than CMake's unity build, which
# links a target's batches last first: GoogleTest runs tests in the order their files are linked.
function(zorvik_unity_batches var prefix size)
  list(LENGTH ARGN count)
  set(batches "")
  set(content "")
  set(index 0)
  foreach(src ${ARGN})
    string(APPEND content "#include \"${src}\"\n")
    math(EXPR index "${index} + 1")
    math(EXPR rest "${index} % ${size}")
    if(rest EQUAL 0 OR index EQUAL count)
      list(LENGTH batches b)
      set(batch ${CMAKE_CURRENT_BINARY_DIR}/batches/${prefix}_${b}.cpp)
      file(CONFIGURE OUTPUT ${batch} CONTENT "${content}" @ONLY)
      list(APPEND batches ${batch})
      set(content "")
    endif()
  endforeach()
  set(${var} ${batches} PARENT_SCOPE)
endfunction()
