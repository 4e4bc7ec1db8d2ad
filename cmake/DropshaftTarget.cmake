# One place that decides how every target of the project is compiled.

# Applies the project's warning set to a target. Warnings are errors when
# DROPSHAFT_WERROR is on, which CI does.
function(dropshaft_apply_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow)
  # A shift past a type's width is a fault on some target even when it is
  # harmless on this one (size_t and uintptr_t are 32 bits on wasm32 and
  # 32-bit ARM): an error everywhere, CI or not.
  target_compile_options(${target} PRIVATE -Werror=shift-count-overflow)
  # GCC 12 reports std::string concatenation at -O2 and above as overlapping
  # memcpy (a false -Wrestrict, fixed in later releases).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(DROPSHAFT_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Seeded runs must play out alike on every target. No target may fuse a*b+c
# into one rounding (GCC does by default where the processor has FMA, as
# on ARM64 phones; clang within an expression): every product is rounded
# on its own, as on x86-64 without FMA, where this changes nothing.
macro(dropshaft_configure_floating_point)
  add_compile_options(-ffp-contract=off)
endmacro()

# Sanitizers apply to the whole build, third-party headers included, so that
# instrumented and uninstrumented code never mix in one binary.
macro(dropshaft_configure_sanitizers)
  if(DROPSHAFT_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
  elseif(DROPSHAFT_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
  elseif(NOT DROPSHAFT_SANITIZE STREQUAL "")
    message(FATAL_ERROR "DROPSHAFT_SANITIZE must be empty, 'address' or 'thread', not '${DROPSHAFT_SANITIZE}'")
  endif()
endmacro()

# How the programs link, natively. Everything of ours is a static library,
# so the dynamic loader only looks up what the system libraries export:
# --as-needed keeps a library that no object uses off a program's list of
# libraries to load (a link line may name more than a program uses), and
# -O1 gives the loader's hash tables their optimised form. Binding stays
# lazy: binding every import at start (-z now) was measured at 0.4 % more
# instructions to the first frame of a headless start, for nothing gained.
# The relative relocations of a position-independent program (its own
# pointers, moved to where it was loaded) are packed where the linker can
# (DT_RELR, glibc 2.36): a table of ~20,000 entries becomes a bitmap of a
# few kilobytes, which the loader reads and walks in a fraction of the time.
macro(dropshaft_configure_linking)
  if(NOT EMSCRIPTEN)
    add_link_options(LINKER:--as-needed LINKER:-O1)
    include(CheckLinkerFlag)
    check_linker_flag(CXX "LINKER:-z,pack-relative-relocs" DROPSHAFT_LINKER_PACKS_RELOCATIONS)
    if(DROPSHAFT_LINKER_PACKS_RELOCATIONS)
      add_link_options(LINKER:-z,pack-relative-relocs)
    endif()
  endif()
endmacro()

# Dropshaft::Crypto is OpenSSL's libcrypto as a program that sets the
# target property DROPSHAFT_STATIC_CRYPTO takes it: the static archive,
# where the system has one, else the shared library. The programs that
# start often and do little (the headless game, the server's verifier, one
# process per replay) set it: as a shared library libcrypto is bound all at
# once at load, over 4,000 symbol look-ups, about a millisecond of every
# start. The others (the windowed game, whose network library brings the
# shared libcrypto along, the server, the tests) keep the shared one.
# Security updates of the system's OpenSSL reach the static programs when
# they are next built.
macro(dropshaft_configure_crypto)
  find_library(DROPSHAFT_CRYPTO_ARCHIVE NAMES libcrypto.a HINTS "${OPENSSL_ROOT_DIR}" PATH_SUFFIXES lib)
  add_library(Dropshaft::CryptoArchive INTERFACE IMPORTED)
  if(DROPSHAFT_CRYPTO_ARCHIVE AND NOT EMSCRIPTEN)
    set_target_properties(Dropshaft::CryptoArchive PROPERTIES
      INTERFACE_INCLUDE_DIRECTORIES "${OPENSSL_INCLUDE_DIR}"
      INTERFACE_LINK_LIBRARIES "${DROPSHAFT_CRYPTO_ARCHIVE};Threads::Threads;${CMAKE_DL_LIBS}")
  else()
    set_target_properties(Dropshaft::CryptoArchive PROPERTIES INTERFACE_LINK_LIBRARIES OpenSSL::Crypto)
  endif()
  add_library(Dropshaft::Crypto INTERFACE IMPORTED)
  set_target_properties(Dropshaft::Crypto PROPERTIES INTERFACE_LINK_LIBRARIES
    "$<IF:$<BOOL:$<TARGET_PROPERTY:DROPSHAFT_STATIC_CRYPTO>>,Dropshaft::CryptoArchive,OpenSSL::Crypto>")
endmacro()

# The fuzzing build: every target compiled with libFuzzer's coverage
# instrumentation and AddressSanitizer + UBSan; the programs in fuzz/ link
# libFuzzer's driver themselves. Clang only, and not with another sanitizer.
macro(dropshaft_configure_fuzzing)
  if(DROPSHAFT_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
      message(FATAL_ERROR "DROPSHAFT_FUZZ needs clang (configure with CMAKE_CXX_COMPILER=clang++), not ${CMAKE_CXX_COMPILER_ID}")
    endif()
    if(NOT DROPSHAFT_SANITIZE STREQUAL "")
      message(FATAL_ERROR "DROPSHAFT_FUZZ brings its own sanitizers; leave DROPSHAFT_SANITIZE empty")
    endif()
    # Clang 14 cannot emit UBSan's "function" check for coroutines under
    # libFuzzer's instrumentation ("Cannot represent a difference across
    # sections"); that one check is left out.
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function
                        -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
  endif()
endmacro()

# A library made of every source below `dir`, but for the folders below it
# named after EXCLUDE (libraries of their own). The layers grow file by
# file; globbing keeps a new file from needing an edit here.
function(dropshaft_layer_library name dir)
  cmake_parse_arguments(PARSE_ARGV 2 _layer "" "" "EXCLUDE")
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS "${dir}/*.cpp")
  foreach(_folder ${_layer_EXCLUDE})
    list(FILTER _sources EXCLUDE REGEX "^${dir}/${_folder}/")
  endforeach()
  if(_sources)
    add_library(${name} STATIC ${_sources})
    set(_scope PUBLIC)
  else()
    add_library(${name} INTERFACE)
    set(_scope INTERFACE)
  endif()
  target_include_directories(${name} ${_scope} ${PROJECT_SOURCE_DIR})
  target_compile_features(${name} ${_scope} cxx_std_20)
  if(_sources)
    dropshaft_apply_warnings(${name})
  endif()
  set(DROPSHAFT_LAYER_SCOPE ${_scope} PARENT_SCOPE)
endfunction()
