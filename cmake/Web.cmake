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

# The game's page: dropshaft.html with its .js, .wasm and .data (the game's
# two faces, cut down to its own texts' characters), from the page shell in
# web/, the whole of DejaVu Sans beside them (dropshaft-font.ttf), and
# beside each its compressed copies
# (web/finish-page.cjs). The frame loop is the browser's per-frame
# callback, so no ASYNCIFY; the page keeps the data folder in IndexedDB.
#
# The first screen waits only for what it draws: the data file holds the
# text face and the display face cut down to Latin with its punctuation and
# the few symbols the game draws (arrows, the play mark, the star): about
# 50 kB on the wire, where the whole faces are 320 kB and DejaVu alone was
# 300. The page fetches the whole of DejaVu Sans after the first frame and
# hands it to the game, which draws with it what the faces lack (players'
# names may be in any script).
find_program(DROPSHAFT_PYFTSUBSET pyftsubset REQUIRED)
set(DROPSHAFT_FIRST_GLYPHS "U+0020-007E,U+00A0-017F,U+0192,U+02C6-02DC,U+2010-2027,U+2030-203A,U+2044,U+20AC,U+2122,U+2190-2195,U+2212,U+25B2-25C0,U+2605,U+2606,U+2713,U+2715,U+FFFD")
function(dropshaft_web_page target)
  set_target_properties(${target} PROPERTIES SUFFIX ".html")
  set(_font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
  if(NOT EXISTS ${_font})
    message(FATAL_ERROR "${_font} is missing: install fonts-dejavu-core")
  endif()
  # Each face is cut down and preloaded where the desktop build looks for
  # it first (engine/sdl/FontCache.cpp, FontSet::Game).
  set(_faces
      "/usr/share/fonts/opentype/inter/Inter-SemiBold.otf|fonts-inter"
      "/usr/share/fonts/opentype/league-spartan/LeagueSpartan-Bold.otf|fonts-league-spartan")
  set(_preloads "")
  set(_subsets "")
  foreach(_face ${_faces})
    string(REPLACE "|" ";" _parts "${_face}")
    list(GET _parts 0 _file)
    list(GET _parts 1 _package)
    if(NOT EXISTS ${_file})
      message(FATAL_ERROR "${_file} is missing: install ${_package}")
    endif()
    get_filename_component(_name ${_file} NAME)
    set(_subset ${CMAKE_CURRENT_BINARY_DIR}/first-font/${_name})
    add_custom_command(OUTPUT ${_subset}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/first-font
      COMMAND ${DROPSHAFT_PYFTSUBSET} ${_file} --unicodes=${DROPSHAFT_FIRST_GLYPHS} --output-file=${_subset}
      DEPENDS ${_file}
      COMMENT "The first glyphs of ${_name} for the page"
      VERBATIM)
    list(APPEND _subsets ${_subset})
    # SHELL: keeps each option with its file (CMake folds repeated options).
    list(APPEND _preloads "SHELL:--preload-file ${_subset}@${_file}")
  endforeach()
  add_custom_target(${target}_first_font DEPENDS ${_subsets})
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
    ${_preloads})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${_subsets}
                                                             ${PROJECT_SOURCE_DIR}/web/shell.html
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
