# Compiler settings shared by every target: warnings, ccache, sanitizers.

find_program(ZELK_CCACHE ccache)
if(ZELK_CCACHE)
  # Paths are hashed relative to the checkout, so a second clone of the same sources (CI after a local build,
  # a work tree) reuses the objects instead of compiling everything again.
  set(zelk_ccache_launcher "${CMAKE_COMMAND}" -E env "CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}" CCACHE_NOHASHDIR=1
      CCACHE_MAXSIZE=20G "${ZELK_CCACHE}")
  set(CMAKE_C_COMPILER_LAUNCHER ${zelk_ccache_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${zelk_ccache_launcher})
endif()

add_compile_options(-Wall -Wextra)

# lld links the test programs in about two thirds of the time of the default linker.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" ZELK_HAVE_LLD)
if(ZELK_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()
# Every test program carries the whole game: compressing their line tables keeps a build folder a few
# gigabytes smaller (CI builds two of them on one disk). Stack traces read compressed tables as well.
check_linker_flag(CXX "-Wl,--compress-debug-sections=zlib" ZELK_HAVE_COMPRESSED_DEBUG)
if(ZELK_HAVE_COMPRESSED_DEBUG)
  add_link_options(-Wl,--compress-debug-sections=zlib)
endif()

# Sanitizer builds compile at -O1 with line tables only: stack traces keep their lines and the build stays short.
# The optimised builds keep line tables only too (a third less compile time than full debug information);
# configure with -DCMAKE_BUILD_TYPE=Debug to step through variables in a debugger.
# Frame pointers in every build but the benchmarks': the sanitizers' allocation and release stacks walk them, and the
# address-sanitizer build links the normal build's objects of the areas it leaves unchecked (ZELK_REUSE_FROM).
if(NOT CMAKE_BUILD_TYPE STREQUAL "Release")
  add_compile_options(-fno-omit-frame-pointer)
endif()
if(NOT ZELK_SANITIZE STREQUAL "")
  add_compile_options(-O1 -g1)
elseif(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo")
  add_compile_options(-g1)
endif()
if(ZELK_SANITIZE STREQUAL "address")
  # Without the signed-overflow check: g++ 12 with it and the bounds check both on, calling through a table of a
  # base class's virtual member-function pointers from a derived class, calls entry 0 whatever the index, so the
  # checked build ran other code than the game.
  # The bounds check stays (it sees an index past an array inside a record, which the address checks cannot).
  set(zelk_asan_flags -fsanitize=address,undefined -fno-sanitize=signed-integer-overflow)
  add_compile_options(${zelk_asan_flags} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  # A flag set that still miscompiles such calls stops the configure.
  try_run(zelk_probe_run zelk_probe_built ${CMAKE_BINARY_DIR}/member_table_probe
          ${CMAKE_CURRENT_LIST_DIR}/member_table_probe.cpp
          COMPILE_DEFINITIONS ${zelk_asan_flags} -O1
          LINK_OPTIONS ${zelk_asan_flags}
          CXX_STANDARD 20)
  if(NOT zelk_probe_built OR NOT zelk_probe_run EQUAL 0)
    message(FATAL_ERROR "The address-sanitizer flags call the wrong entry of a member-function table "
                        "(probe built: ${zelk_probe_built}, wrong calls: ${zelk_probe_run})")
  endif()
  # Linked at fixed addresses: the sanitizer's descriptor of every instrumented global and literal needs load-time
  # relocations in a position-independent program, over a quarter of each test program's size.
  add_link_options(-fsanitize=address,undefined -no-pie)
elseif(ZELK_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT ZELK_SANITIZE STREQUAL "")
  message(FATAL_ERROR "ZELK_SANITIZE must be empty, address or thread")
endif()
