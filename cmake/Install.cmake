# The install rules (`cmake --install BUILD [--prefix PREFIX]`) and the two Debian packages built from
# them by CPack (tools/build_packages.sh):
#   zorvik         the game, the launcher, the web view's module, the data, the desktop entry and icon
#   zorvik-server  the server programs, their systemd units, a system user and /var/lib/zorvik-server
#
# The game and the launcher look for their data and module in the installed layout relative to their
# own folder, and beside themselves after that; the layout is written once, in
# Engine/Platform/EngDataFolder_PC.h, and read from there.

# ------------------------------------------------------------------------------------------------
# Layout and version, read from the sources that own them.
# ------------------------------------------------------------------------------------------------
file(STRINGS ${CMAKE_SOURCE_DIR}/Engine/Platform/EngDataFolder_PC.h zorvik_layout
     REGEX "^#define ENG_INSTALL_[A-Z]+_DIR \"[^\"]+\"$")
foreach(line ${zorvik_layout})
  string(REGEX MATCH "^#define ENG_INSTALL_([A-Z]+)_DIR \"([^\"]+)\"$" _ "${line}")
  set(ZORVIK_INSTALL_${CMAKE_MATCH_1}_DIR ${CMAKE_MATCH_2})
endforeach()
foreach(dir PROGRAM DATA MODULE)
  if(NOT ZORVIK_INSTALL_${dir}_DIR)
    message(FATAL_ERROR "Engine/Platform/EngDataFolder_PC.h does not define ENG_INSTALL_${dir}_DIR")
  endif()
endforeach()
file(STRINGS ${CMAKE_SOURCE_DIR}/game/players/ProgramIdentity.h zorvik_version_line
     REGEX "MainGetVersion\\(\\) { return [0-9.]+f; }")
string(REGEX MATCH "return ([0-9]+\\.[0-9]+)f" _ "${zorvik_version_line}")
if(NOT CMAKE_MATCH_1)
  message(FATAL_ERROR "No version found in game/players/ProgramIdentity.h")
endif()
set(ZORVIK_VERSION ${CMAKE_MATCH_1})
# The servers' programs go where a system's programs go; their units where systemd looks for a package's.
set(ZORVIK_INSTALL_SERVER_DIR bin)
set(ZORVIK_INSTALL_UNIT_DIR lib/systemd/system)
set(zorvik_packaging ${CMAKE_SOURCE_DIR}/packaging)
set(zorvik_generated ${CMAKE_BINARY_DIR}/packaging)

# Each package's documents: the copyright and a compressed changelog (Debian wants both in every package).
file(MAKE_DIRECTORY ${zorvik_generated})
execute_process(COMMAND gzip -9nc ${zorvik_packaging}/debian/changelog
                OUTPUT_FILE ${zorvik_generated}/changelog.gz COMMAND_ERROR_IS_FATAL ANY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${zorvik_packaging}/debian/changelog)
function(zorvik_install_docs component package)
  install(FILES ${zorvik_packaging}/debian/copyright ${zorvik_generated}/changelog.gz
          DESTINATION share/doc/${package} COMPONENT ${component})
endfunction()

# ------------------------------------------------------------------------------------------------
# The game: programs, module, data, desktop entry and icon.
# ------------------------------------------------------------------------------------------------
install(TARGETS Zorvik ZorvikLauncher RUNTIME DESTINATION ${ZORVIK_INSTALL_PROGRAM_DIR} COMPONENT game)
install(TARGETS zorvik_browser LIBRARY DESTINATION ${ZORVIK_INSTALL_MODULE_DIR} COMPONENT game)
# The data, without the build's test data (Data/Test, Data/Tests), and with its fonts, which the data
# generator copies from Debian's ttf-bitstream-vera, installed as links to that package's files (which
# the game's package depends on) rather than as copies of them.
set(ZORVIK_FONT_DIR /usr/share/fonts/truetype/ttf-bitstream-vera)
install(DIRECTORY ${CMAKE_BINARY_DIR}/Data DESTINATION ${ZORVIK_INSTALL_DATA_DIR} COMPONENT game
        PATTERN Test EXCLUDE PATTERN Tests EXCLUDE PATTERN *.ttf EXCLUDE)
install(CODE "file(GLOB_RECURSE fonts RELATIVE \"${CMAKE_BINARY_DIR}/Data\" \"${CMAKE_BINARY_DIR}/Data/*.ttf\")
foreach(font \${fonts})
  get_filename_component(name \"\${font}\" NAME)
  get_filename_component(folder \"\${font}\" DIRECTORY)
  if(NOT EXISTS \"${ZORVIK_FONT_DIR}/\${name}\")
    message(FATAL_ERROR \"Data/\${font} is not one of ttf-bitstream-vera's fonts (${ZORVIK_FONT_DIR})\")
  endif()
  # Debian wants a link within /usr relative (the package's prefix); from another prefix it names the
  # system's font.
  set(target \"${ZORVIK_FONT_DIR}/\${name}\")
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
    file(RELATIVE_PATH target \"/usr/${ZORVIK_INSTALL_DATA_DIR}/Data/\${folder}\" \"\${target}\")
  endif()
  file(MAKE_DIRECTORY \"${zorvik_generated}/fonts/\${folder}\")
  file(CREATE_LINK \"\${target}\" \"${zorvik_generated}/fonts/\${font}\" SYMBOLIC)
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${ZORVIK_INSTALL_DATA_DIR}/Data/\${folder}\" TYPE FILE
       FILES \"${zorvik_generated}/fonts/\${font}\")
endforeach()" COMPONENT game)
install(FILES launcher/zorvik.svg DESTINATION share/icons/hicolor/scalable/apps COMPONENT game)
# The desktop entry starts the installed launcher by its full path, written when the files are installed
# (the prefix given to `cmake --install` or the package's /usr), so no search path has to hold it.
install(CODE "set(zorvik_entry \"${CMAKE_SOURCE_DIR}/launcher/zorvik.desktop\")
set(zorvik_entry_out \"${zorvik_generated}/zorvik.desktop\")
set(zorvik_launcher \"${ZORVIK_INSTALL_PROGRAM_DIR}/ZorvikLauncher\")
include(\"${CMAKE_SOURCE_DIR}/cmake/InstallDesktopEntry.cmake\")" COMPONENT game)
zorvik_install_docs(game zorvik)

# Each program's manual page (packaging/man/PROGRAM.SECTION), compressed as Debian wants them.
function(zorvik_install_manual component program section)
  set(page ${zorvik_packaging}/man/${program}.${section})
  execute_process(COMMAND gzip -9nc ${page} OUTPUT_FILE ${zorvik_generated}/man/${program}.${section}.gz
                  COMMAND_ERROR_IS_FATAL ANY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${page})
  install(FILES ${zorvik_generated}/man/${program}.${section}.gz DESTINATION share/man/man${section}
          COMPONENT ${component})
endfunction()
file(MAKE_DIRECTORY ${zorvik_generated}/man)
zorvik_install_manual(game Zorvik 6)
zorvik_install_manual(game ZorvikLauncher 6)

# ------------------------------------------------------------------------------------------------
# The servers: one line per program and its unit. A program is installed when it is built; its unit,
# packaging/systemd/UNIT.service, when it is written.
# ------------------------------------------------------------------------------------------------
set(ZORVIK_SERVER_UNITS "")
function(zorvik_server_program program unit)
  if(NOT TARGET ${program})
    return()
  endif()
  install(TARGETS ${program} RUNTIME DESTINATION ${ZORVIK_INSTALL_SERVER_DIR} COMPONENT server)
  zorvik_install_manual(server ${program} 1)
  if(EXISTS ${zorvik_packaging}/systemd/${unit}.service)
    # The unit starts the program where this install puts it (cmake/InstallSystemdUnit.cmake).
    install(CODE "set(zorvik_unit \"${zorvik_packaging}/systemd/${unit}.service\")
set(zorvik_unit_out \"${zorvik_generated}/systemd/${unit}.service\")
set(zorvik_bindir \"${ZORVIK_INSTALL_SERVER_DIR}\")
set(zorvik_unit_dir \"${ZORVIK_INSTALL_UNIT_DIR}\")
include(\"${CMAKE_SOURCE_DIR}/cmake/InstallSystemdUnit.cmake\")" COMPONENT server)
    set(ZORVIK_SERVER_UNITS ${ZORVIK_SERVER_UNITS} ${unit}.service PARENT_SCOPE)
  endif()
endfunction()
zorvik_server_program(ZorvikLobbyServer zorvik-lobby)
zorvik_server_program(ZorvikFacilitator zorvik-facilitator)
zorvik_server_program(ZorvikWebService  zorvik-webservice)
zorvik_server_program(zorvik-server     zorvik-server)
zorvik_install_docs(server zorvik-server)

# ------------------------------------------------------------------------------------------------
# The Debian packages (CPack's DEB generator; dpkg-shlibdeps declares the libraries they link).
# ------------------------------------------------------------------------------------------------
set(ZORVIK_PACKAGE_CONTACT "Zorvik developers <zorvik@users.invalid>" CACHE STRING
    "The packages' maintainer, \"Name <address>\"")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zorvik)
set(CPACK_PACKAGE_VERSION ${ZORVIK_VERSION})
set(CPACK_PACKAGE_CONTACT "${ZORVIK_PACKAGE_CONTACT}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game server)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_GAME_PACKAGE_NAME zorvik)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
# A description's first line is the summary; CPack indents the others.
set(CPACK_COMPONENT_GAME_DESCRIPTION "3-D table-tennis game
Matches against computer opponents, two players on one computer or over
the network, practice, tutorial, leagues and tournaments, mini-games,
replays, bat and table designers, profiles and high scores.")
# Libraries the game opens by name when first used, which dpkg-shlibdeps cannot see: libcurl
# (Engine/Platform/EngLazyLibrary_PC.cpp; GTK, opened there too, comes with the web view's module), and
# the OpenGL and X11 libraries SDL opens; and the fonts its data links to.
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS "libcurl4, libgl1, libx11-6, ttf-bitstream-vera")
set(CPACK_DEBIAN_GAME_PACKAGE_RECOMMENDS "xdg-utils, ca-certificates, libgl1-mesa-dri")

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME zorvik-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
set(CPACK_COMPONENT_SERVER_DESCRIPTION "servers for the Zorvik table-tennis game
The web service (accounts, high scores, ratings and avatars), the lobby
server where players meet, the punch-through facilitator that lets two
players behind home routers connect, and zorvik-server, the command that
runs the three together; systemd units run them as the system user
zorvik-server.")
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "adduser")
# The maintainer scripts know the units the package holds.
string(JOIN " " ZORVIK_SERVER_UNIT_LIST ${ZORVIK_SERVER_UNITS})
foreach(script postinst prerm postrm)
  configure_file(${zorvik_packaging}/debian/server/${script}.in ${zorvik_generated}/server/${script} @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                 WORLD_EXECUTE)
  list(APPEND CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA ${zorvik_generated}/server/${script})
endforeach()

include(CPack)
