# The libraries the game links, found through pkg-config (one INTERFACE target carries them all).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json REQUIRED)
pkg_check_modules(ZDEPS REQUIRED IMPORTED_TARGET
  sdl2 epoxy openal libcurl gtk+-3.0 zlib freetype2 libtomcrypt miniupnpc libenet liblz4 stb libpng libjpeg)
# The web view is a module of its own, loaded when a page is first opened (Engine/Platform/EngBrowserModule.h):
# only the module links WebKit.
pkg_check_modules(ZWEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1)
# The network peer layer's transport, linked by the peer layer itself so that the servers, which link no
# engine, have it.
pkg_check_modules(ZENET REQUIRED IMPORTED_TARGET libenet)
# The seal of every datagram between games and servers (an AEAD, the key derivations), and the lobby
# ticket's connection key: the wire codecs and the peer layer link it.
pkg_check_modules(ZSODIUM REQUIRED IMPORTED_TARGET libsodium)

# GTK and libcurl are loaded when first used (Engine/Platform/EngLazyLibrary_PC.h): on x86-64 the game
# links neither and calls them through stubs of its own, so it is compiled with their headers (ZDEPS)
# but linked without them (ZLINK); elsewhere they are linked as usual. Programs that call them beyond
# what the game calls (tests) link them with zorvik_lazy_libs.
pkg_check_modules(ZLINK REQUIRED sdl2 epoxy openal zlib freetype2 libtomcrypt miniupnpc libenet liblz4 stb libpng libjpeg)
pkg_check_modules(ZLAZY REQUIRED IMPORTED_TARGET libcurl gtk+-3.0)
add_library(zorvik_lazy_libs INTERFACE)
target_link_libraries(zorvik_lazy_libs INTERFACE PkgConfig::ZLAZY)

add_library(zorvik_deps INTERFACE)
# Programs load only the libraries they use: a test of the match need not map the web view's toolkits.
target_link_options(zorvik_deps INTERFACE "LINKER:--as-needed")
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  target_include_directories(zorvik_deps SYSTEM INTERFACE ${ZDEPS_INCLUDE_DIRS})
  target_compile_options(zorvik_deps INTERFACE ${ZDEPS_CFLAGS_OTHER})
  target_link_libraries(zorvik_deps INTERFACE ${ZLINK_LINK_LIBRARIES})
else()
  target_link_libraries(zorvik_deps INTERFACE PkgConfig::ZDEPS)
endif()
target_link_libraries(zorvik_deps INTERFACE lodepng nlohmann_json::nlohmann_json Threads::Threads ${CMAKE_DL_LIBS})
# libtomcrypt's headers need to know which maths provider the Debian build uses (none is used here).
target_compile_definitions(zorvik_deps INTERFACE LTM_DESC)
