# How the browser build links its programs (configured with the "web"
# preset, whose toolchain is cmake/WebToolchain.cmake).

# Clang 14 finds the coroutine types in libc++ 13's std::experimental (see
# engine/core/Coroutine.h) and says at every coroutine that this ends in
# LLVM 15; the browser build stays on this toolchain until it moves on.
add_compile_options(-Wno-deprecated-experimental-coroutine)

# The SDL libraries built for the browser are static and name their targets
# so; the project links the names the native packages give.
foreach(_sdl SDL2::SDL2 SDL2_ttf::SDL2_ttf SDL2_mixer::SDL2_mixer SDL2_image::SDL2_image)
  if(NOT TARGET ${_sdl} AND TARGET ${_sdl}-static)
    add_library(${_sdl} INTERFACE IMPORTED)
    target_link_libraries(${_sdl} INTERFACE ${_sdl}-static)
  endif()
endforeach()

# The game's page: dropshaft.html with its .js, .wasm and .data (the font's
# first glyphs), from the page shell in web/, the whole font beside them
# (dropshaft-font.ttf), and beside each its compressed copies
# (web/finish-page.cjs). The frame loop is the browser's per-frame
# callback, so no ASYNCIFY; the page keeps the data folder in IndexedDB.
#
# The first screen waits only for what it draws: the data file holds the
# font cut down to the characters of the game's own texts (Latin-1 and
# common punctuation: 25 kB on the wire instead of 300), and the page
# fetches the whole font after the first frame (players' names may be in
# any script) and hands it to the game.
find_program(DROPSHAFT_PYFTSUBSET pyftsubset REQUIRED)
set(DROPSHAFT_FIRST_GLYPHS "U+0020-007E,U+00A0-00FF,U+2010-2027,U+2030-203A,U+20AC,U+2122,U+2190-2193,U+2212,U+FFFD")
function(dropshaft_web_page target)
  set_target_properties(${target} PROPERTIES SUFFIX ".html")
  set(_font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
  if(NOT EXISTS ${_font})
    message(FATAL_ERROR "${_font} is missing: install fonts-dejavu-core")
  endif()
  set(_first ${CMAKE_CURRENT_BINARY_DIR}/first-font/DejaVuSans.ttf)
  add_custom_command(OUTPUT ${_first}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/first-font
    COMMAND ${DROPSHAFT_PYFTSUBSET} ${_font} --unicodes=${DROPSHAFT_FIRST_GLYPHS} --output-file=${_first}
    DEPENDS ${_font}
    COMMENT "The font's first glyphs for the page"
    VERBATIM)
  add_custom_target(${target}_first_font DEPENDS ${_first})
  add_dependencies(${target} ${target}_first_font)
  target_link_options(${target} PRIVATE
    -sALLOW_MEMORY_GROWTH=1
    -sENVIRONMENT=web
    # The page reaches the file system, the environment and the exports.
    "-sEXPORTED_RUNTIME_METHODS=['FS','ENV','ccall']"
    "-sEXPORTED_FUNCTIONS=['_main','_dropshaft_feed_accelerometer','_dropshaft_page_hidden','_dropshaft_page_shown','_dropshaft_set_safe_area','_dropshaft_font_arrived']"
    # SDL's Web Audio backend calls these from JavaScript (a file, as their
    # names start with a dollar sign).
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${PROJECT_SOURCE_DIR}/web/library-functions.json
    # Emscripten 3.1.6's HTML minifier crashes on every shell at -O1 and up.
    -sMINIFY_HTML=0
    --shell-file ${PROJECT_SOURCE_DIR}/web/shell.html
    # The font's first glyphs sit where the desktop build looks for the font.
    --preload-file ${_first}@${_font})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${_first} ${PROJECT_SOURCE_DIR}/web/shell.html
                                                             ${PROJECT_SOURCE_DIR}/web/finish-page.cjs
                                                             ${PROJECT_SOURCE_DIR}/web/icons.cjs
                                                             ${PROJECT_SOURCE_DIR}/web/sw.js)
  find_program(DROPSHAFT_NODE_FOR_PAGE NAMES nodejs node REQUIRED)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${DROPSHAFT_NODE_FOR_PAGE} ${PROJECT_SOURCE_DIR}/web/finish-page.cjs $<TARGET_FILE_DIR:${target}> ${_font}
    VERBATIM)
endfunction()

# A test program run in node: the real file system (temporary folders, the
# fixtures), and the process's exit code is the tests' verdict.
function(dropshaft_web_test target)
  target_link_options(${target} PRIVATE -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1)
endfunction()

# The gtest filter that leaves out the tests listed in web/node-test-exclusions
# (one "Suite.Test  reason" a line) for test program `binary`.
function(dropshaft_web_test_filter binary out)
  file(STRINGS ${PROJECT_SOURCE_DIR}/web/node-test-exclusions _lines REGEX "^[^#]")
  set(_negative "")
  foreach(_line ${_lines})
    string(REGEX MATCH "^([a-z]+_tests)[ \t]+([^ \t]+)" _match "${_line}")
    if(_match AND CMAKE_MATCH_1 STREQUAL binary)
      list(APPEND _negative ${CMAKE_MATCH_2})
    endif()
  endforeach()
  if(_negative)
    list(JOIN _negative ":" _joined)
    set(${out} "--gtest_filter=-${_joined}" PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()
