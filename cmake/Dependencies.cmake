# The libraries the game links, found through pkg-config (one INTERFACE target carries them all).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json REQUIRED)
pkg_check_modules(ZDEPS REQUIRED IMPORTED_TARGET
  sdl2 epoxy openal libcurl gtk+-3.0 zlib freetype2 libtomcrypt miniupnpc libenet liblz4 stb)
# The web view is a module of its own, loaded when a page is first opened (Engine/Platform/EngBrowserModule.h):
# only the module links WebKit.
pkg_check_modules(ZWEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1)

add_library(zorvik_deps INTERFACE)
# Programs load only the libraries they use: a test of the match need not map the web view's toolkits.
target_link_options(zorvik_deps INTERFACE "LINKER:--as-needed")
target_link_libraries(zorvik_deps INTERFACE PkgConfig::ZDEPS lodepng nlohmann_json::nlohmann_json
                      Threads::Threads ${CMAKE_DL_LIBS})
# libtomcrypt's headers need to know which maths provider the Debian build uses (none is used here).
target_compile_definitions(zorvik_deps INTERFACE LTM_DESC)
