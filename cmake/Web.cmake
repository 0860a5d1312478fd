# The web version: the engine, the game, the parts of the desktop host that
# the web host shares (options, autopilot, state dump, window, input) and the
# web host (web/) compiled with Emscripten into build-web/: index.html,
# quillo.js, quillo.wasm and quillo.data (the packed assets).
# Configured by `make web` with emcmake; the libraries come from
# scripts/build-web-deps (QUILLO_WEB_DEPS), the assets from the desktop
# build's generator (QUILLO_WEB_ASSETS).

set(QUILLO_WEB_DEPS "${CMAKE_BINARY_DIR}/deps/prefix" CACHE PATH
  "prefix of the libraries built by scripts/build-web-deps")
set(QUILLO_WEB_ASSETS "" CACHE PATH "the generated art and sound (the desktop build's assets/)")
if(NOT EXISTS "${QUILLO_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "no web libraries in ${QUILLO_WEB_DEPS}: run scripts/build-web-deps")
endif()
if(NOT EXISTS "${QUILLO_WEB_ASSETS}/.stamp")
  message(FATAL_ERROR "QUILLO_WEB_ASSETS (${QUILLO_WEB_ASSETS}) holds no generated assets")
endif()

# -O2 as the libraries are built: -O3 makes the download larger for little gain.
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")

set(dep ${QUILLO_WEB_DEPS})
add_library(quillo_web_deps INTERFACE)
# Our SDL headers before the old ones Emscripten puts on the system path.
target_include_directories(quillo_web_deps BEFORE INTERFACE ${dep}/include/SDL2)
target_include_directories(quillo_web_deps SYSTEM INTERFACE ${dep}/include)
target_link_libraries(quillo_web_deps INTERFACE
  ${dep}/lib/libSDL2_image.a ${dep}/lib/libSDL2_mixer.a ${dep}/lib/libSDL2_ttf.a
  ${dep}/lib/libfreetype.a ${dep}/lib/libSDL2.a ${dep}/lib/libbox2d.a
  ${dep}/lib/libsqlite3.a ${dep}/lib/libpugixml.a)

file(GLOB_RECURSE WEB_ENGINE_SOURCES CONFIGURE_DEPENDS engine/*.cpp)
# No curl, no Unix sockets and no threads in a page. The page's Box2D
# (scripts/build-web-deps) keeps its own step timers: Box2D's b2_timer.cpp
# reads no clock when built with Emscripten.
list(FILTER WEB_ENGINE_SOURCES EXCLUDE REGEX "/engine/net/curl/|/SocketBridgeTransport\\.cpp$|/Box2DStepTimer\\.cpp$")
file(GLOB_RECURSE WEB_GAME_SOURCES CONFIGURE_DEPENDS game/*.cpp)
# The desktop host's own folder is shared (options, autopilot, state dump,
# window, input, ...); its servers and SDK stand-in (configserver/, sdk/) are
# the page's business in a browser.
file(GLOB WEB_SHARED_HOST_SOURCES CONFIGURE_DEPENDS desktop/*.cpp)
list(FILTER WEB_SHARED_HOST_SOURCES EXCLUDE REGEX "/desktop/main\\.cpp$")
# The options check server times and friends lists with these (plain parsing, no server).
list(APPEND WEB_SHARED_HOST_SOURCES desktop/configserver/ServerTime.cpp desktop/sdk/SdkSettings.cpp)
file(GLOB WEB_HOST_SOURCES CONFIGURE_DEPENDS web/*.cpp)

add_executable(quillo_web ${WEB_ENGINE_SOURCES} ${WEB_GAME_SOURCES} ${WEB_SHARED_HOST_SOURCES}
  ${WEB_HOST_SOURCES})
set_target_properties(quillo_web PROPERTIES OUTPUT_NAME quillo SUFFIX ".js")
target_include_directories(quillo_web PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
target_compile_options(quillo_web PRIVATE ${QUILLO_WARNINGS})
target_compile_definitions(quillo_web PRIVATE QUILLO_VERSION="${PROJECT_VERSION}"
  QUILLO_ASSET_DIR="/assets")
target_link_libraries(quillo_web PRIVATE quillo_web_deps)
target_link_options(quillo_web PRIVATE
  -sALLOW_MEMORY_GROWTH=1
  -sMAX_WEBGL_VERSION=2
  -sENVIRONMENT=web
  "-sEXPORTED_FUNCTIONS=[_main,_malloc,_free]"
  "-sEXPORTED_RUNTIME_METHODS=[ccall,UTF8ToString]"
  # What Emscripten's own SDL port would add (the audio context resumes on a
  # gesture); a file, as the names start with a dollar sign.
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/library-functions.json
  --preload-file ${QUILLO_WEB_ASSETS}@/assets
  --exclude-file ${QUILLO_WEB_ASSETS}/.stamp)

# The page around the canvas and the SDK stand-in, copied beside the program.
file(GLOB WEB_SHELL_FILES CONFIGURE_DEPENDS web/shell/*)
foreach(file ${WEB_SHELL_FILES})
  get_filename_component(name ${file} NAME)
  configure_file(${file} ${CMAKE_BINARY_DIR}/${name} COPYONLY)
endforeach()
