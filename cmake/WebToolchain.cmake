# The browser build: Debian's Emscripten, finding the libraries that
# scripts/web-libs built into DROPSHAFT_WEB_PREFIX (scripts/web sets it).
set(DROPSHAFT_WEB_PREFIX "$ENV{DROPSHAFT_WEB_PREFIX}" CACHE PATH "Install prefix of the browser build's libraries")
if(NOT DROPSHAFT_WEB_PREFIX)
  message(FATAL_ERROR "DROPSHAFT_WEB_PREFIX is not set: build the browser version with scripts/web build")
endif()

# Tests run in node. Node 20's built-in fetch breaks the generated loader,
# which then tries to fetch the .wasm instead of reading it.
if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(DROPSHAFT_NODE NAMES nodejs node REQUIRED)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${DROPSHAFT_NODE};--no-experimental-fetch" CACHE STRING "Runs the test programs")
endif()

if(DEFINED ENV{EMSCRIPTEN})
  set(_dropshaft_emscripten "$ENV{EMSCRIPTEN}")
else()
  set(_dropshaft_emscripten /usr/share/emscripten)
endif()
include("${_dropshaft_emscripten}/cmake/Modules/Platform/Emscripten.cmake")

list(APPEND CMAKE_FIND_ROOT_PATH "${DROPSHAFT_WEB_PREFIX}")
list(APPEND CMAKE_PREFIX_PATH "${DROPSHAFT_WEB_PREFIX}")
# Emscripten's sysroot has an SDL2 package of its own, standing for its
# downloadable port, which cannot be had here: ours is named outright.
set(SDL2_DIR "${DROPSHAFT_WEB_PREFIX}/lib/cmake/SDL2" CACHE PATH "SDL2's package built for the browser")
set(OPENSSL_ROOT_DIR "${DROPSHAFT_WEB_PREFIX}")
set(OPENSSL_USE_STATIC_LIBS TRUE)

# Emscripten leaves C++ exceptions off unless asked; the libraries were
# built with them too.
set(CMAKE_CXX_FLAGS_INIT "-fexceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions")
