# Run by the install step (cmake/Install.cmake) with zorvik_entry (the committed desktop entry),
# zorvik_entry_out (a file in the build folder) and zorvik_launcher (the launcher's folder below the
# prefix): installs the desktop entry with Exec set to the installed launcher's full path, the prefix
# being the one this install uses (`cmake --install --prefix`, or the package's /usr).
set(launcher "${CMAKE_INSTALL_PREFIX}/${zorvik_launcher}")
if(launcher MATCHES "[\n\r]")
  message(FATAL_ERROR "The desktop entry cannot name a launcher path with a line break: ${launcher}")
endif()
# Exec quotes a path with reserved characters and escapes " ` $ \ inside the quotes; a % is doubled;
# the entry's string escaping then doubles every backslash.
string(REPLACE "%" "%%" exec "${launcher}")
if(exec MATCHES "[] \t\"'\\><~|&;$*?#()`[]")
  string(REGEX REPLACE "([\"`$\\])" "\\\\\\1" exec "${exec}")
  set(exec "\"${exec}\"")
endif()
string(REPLACE "\\" "\\\\" exec "${exec}")
file(READ "${zorvik_entry}" entry)
# (A plain replacement: a regular expression's replacement would read the backslashes.)
string(REGEX MATCH "\nExec=[^\n]*" line "${entry}")
string(REPLACE "${line}" "\nExec=${exec}" entry "${entry}")
file(WRITE "${zorvik_entry_out}" "${entry}")
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications" TYPE FILE FILES "${zorvik_entry_out}")
