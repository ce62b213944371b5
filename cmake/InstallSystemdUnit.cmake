# Run by the install step (cmake/Install.cmake) with zorvik_unit (a committed unit), zorvik_unit_out (a
# file in the build folder), zorvik_bindir (the servers' folder below the prefix) and zorvik_unit_dir
# (the units' folder below it): installs the unit with its ExecStart naming the installed program by its
# full path, the prefix being the one this install uses (`cmake --install --prefix`, or the package's
# /usr), which the configure step cannot know. The committed unit starts its program as
# @ZORVIK_BINDIR@/PROGRAM.
file(READ "${zorvik_unit}" unit)
string(REGEX MATCH "\nExecStart=@ZORVIK_BINDIR@/([^ \n]+)" line "${unit}")
if(NOT line)
  message(FATAL_ERROR "${zorvik_unit}: no ExecStart=@ZORVIK_BINDIR@/PROGRAM line")
endif()
set(program "${CMAKE_INSTALL_PREFIX}/${zorvik_bindir}/${CMAKE_MATCH_1}")
if(program MATCHES "[\n\r]")
  message(FATAL_ERROR "A systemd unit cannot name a program path with a line break: ${program}")
endif()
# systemd reads % as a specifier and $ as a variable (%% and $$ are the characters themselves); a path
# with blanks or quotes is one double-quoted word, in which \ and " are escaped.
string(REPLACE "%" "%%" exec "${program}")
string(REPLACE "$" "$$" exec "${exec}")
if(exec MATCHES "[ \t\"'\\]")
  string(REPLACE "\\" "\\\\" exec "${exec}")
  string(REPLACE "\"" "\\\"" exec "${exec}")
  set(exec "\"${exec}\"")
endif()
# (A plain replacement: a regular expression's replacement would read the backslashes.)
string(REPLACE "${line}" "\nExecStart=${exec}" unit "${unit}")
file(WRITE "${zorvik_unit_out}" "${unit}")
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${zorvik_unit_dir}" TYPE FILE FILES "${zorvik_unit_out}")
