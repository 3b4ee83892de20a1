# Merges a target's sources into units of at most ZELK_UNITY_BATCH files (0: no merging), each unit drawn from one
# folder only. Every .cpp of one folder must therefore keep its file-local names to itself;
# scripts/check_unity.py lists any two files that share one. Areas that span several folders (the minigames) would
# otherwise merge files of different folders into one unit, where two folders' equal helper names collide as soon
# as a new file shifts the batch boundaries.
function(zelk_unity target)
  if(ZELK_UNITY_BATCH GREATER 0)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      # A merged unit includes each source, and g++ then flags types of a source's own anonymous namespace used
      # in its classes as if they came from a header.
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
    # The groups are given once every folder has added its sources (zelk_area_join adds some later).
    cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY \"${CMAKE_SOURCE_DIR}\" CALL zelk_unity_groups ${target})")
  endif()
endfunction()

# zelk_unity_groups(TARGET): puts TARGET's .cpp files into groups of ZELK_UNITY_BATCH files of one folder each.
function(zelk_unity_groups target)
  get_target_property(srcs ${target} SOURCES)
  foreach(src IN LISTS srcs)
    if(NOT src MATCHES "\\.cpp$")
      continue()
    endif()
    get_filename_component(dir "${src}" DIRECTORY)
    string(MD5 key "${dir}")
    if(NOT DEFINED count_${key})
      set(count_${key} 0)
    endif()
    math(EXPR batch "${count_${key}} / ${ZELK_UNITY_BATCH}")
    set_source_files_properties("${src}" TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP "${key}_${batch}")
    math(EXPR count_${key} "${count_${key}} + 1")
  endforeach()
endfunction()

# In the address-sanitizer build only the areas that read outside data (files, archives, saves, the network) or
# run threads are checked and tested: the engine, the platform layer and the game areas listed here. The others
# (game logic over data already read) compile without the checks and build no test program of their own; the
# end-to-end program still runs them, linked with the checked areas. Their test programs were two thirds of the
# sanitizer build, which costs about twice the normal one. -DZELK_SANITIZE_ALL=ON checks and tests every area.
# Test code itself (the test programs and tests/support) compiles without the checks in that build: the code
# under test keeps every check, and the leak checker still sees every allocation.
option(ZELK_SANITIZE_ALL "Address-sanitizer build: check and test every area" OFF)
set(ZELK_SANITIZE_AREAS
    game_alloc game_file game_save_data game_light_text game_enemy_text game_motion game_stage game_scene
    game_common game_msg game_cse game_effect game_app game_snd_sys_adx2 game_snd_sys_port game_snd_sys_cue
    game_snd_stream_port_adx2 game_snd_stream_rsa game_sofdec_player game_vosk_physics game_light_manager
    game_stage_parts game_reactive_object
    CACHE STRING "Game areas checked and tested in the address-sanitizer build (the engine and platform always are)")

# zelk_area_checked(NAME OUT): OUT is true when NAME is compiled with the sanitizer's checks (always, outside the
# address-sanitizer build).
function(zelk_area_checked name out)
  if(NOT ZELK_SANITIZE STREQUAL "address" OR ZELK_SANITIZE_ALL OR name MATCHES "^(engine|platform)_"
     OR name IN_LIST ZELK_SANITIZE_AREAS)
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# zelk_test_code(TARGET [RUNS_LONG]): compile options of test code (test programs and tests/support).
function(zelk_test_code target)
  # Tests are compiled for quick builds and readable failures: unoptimised (their code generation, most of the
  # assertions', is most of the build; -Og took a tenth longer on it) with line tables only (a third less compile
  # time than full debug information). The code they test keeps the build's optimisation and debug information.
  # RUNS_LONG code (the fixture writers, the end-to-end program's driver) is optimised for debugging instead:
  # unoptimised, the end-to-end run took half as long again, more than the compile saved.
  cmake_parse_arguments(T "RUNS_LONG" "" "" ${ARGN})
  if(T_RUNS_LONG)
    target_compile_options(${target} PRIVATE -Og -g1)
  else()
    target_compile_options(${target} PRIVATE -O0 -g1)
  endif()
  if(ZELK_SANITIZE STREQUAL "address")
    # Test code compiles without the checks: those on the assertion-heavy test code doubled the build. It asks
    # at run time whether the leak checker runs (tests/support/leak_check.h), so the normal build's test
    # objects serve this build as well (ZELK_REUSE_FROM).
    target_compile_options(${target} PRIVATE -fno-sanitize=all)
    zelk_reuse(${target})
  endif()
endfunction()

# ZELK_REUSE_FROM: in the address-sanitizer build, the folder of a finished normal build of the same checkout
# (same sources, same options). The code that build compiles without checks in this one (the test programs, the
# test helpers and the unchecked areas) is then linked from that folder's objects instead of being compiled a
# second time (two fifths of the sanitizer build's compile time were the test code, a sixth the unchecked
# areas), with nothing less checked (the unchecked areas run at the normal build's optimisation instead of -O1). It is
# for one-shot builds such as CI's: the objects are taken as they are when this build is configured, and a
# later change to their sources is not seen here until that folder is rebuilt and this one configured again.
set(ZELK_REUSE_FROM "" CACHE PATH "Address-sanitizer build: a normal build folder whose unchecked objects are linked")

# zelk_reuse(TARGET): TARGET's sources become the normal build's objects of the same target (see above).
function(zelk_reuse target)
  get_target_property(type ${target} TYPE)
  if(ZELK_SANITIZE STREQUAL "address" AND NOT ZELK_REUSE_FROM STREQUAL "" AND NOT type STREQUAL "OBJECT_LIBRARY")
    # After every folder has added its sources, so that none is compiled after all.
    cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY \"${CMAKE_SOURCE_DIR}\" CALL zelk_reuse_objects ${target})")
  endif()
endfunction()

# zelk_reuse_manifest(OUT): the objects ZELK_REUSE_FROM's build makes now, after checking that it is a normal build
# of this checkout with this build's compiler and build type. Taken from its build graph, not from its folder: an
# object of a source since deleted, or of a merged unit that no longer exists, stays in the folder, and linking it
# would bring back old code or define a name twice.
function(zelk_reuse_manifest out)
  get_property(done GLOBAL PROPERTY ZELK_REUSE_MANIFEST SET)
  if(NOT done)
    set(from "${ZELK_REUSE_FROM}")
    if(NOT EXISTS "${from}/CMakeCache.txt" OR NOT EXISTS "${from}/build.ninja")
      message(FATAL_ERROR "ZELK_REUSE_FROM=${from} is not a configured Ninja build folder")
    endif()
    load_cache("${from}" READ_WITH_PREFIX from_ CMAKE_HOME_DIRECTORY CMAKE_BUILD_TYPE CMAKE_CXX_COMPILER
               CMAKE_CXX_FLAGS ZELK_SANITIZE ZELK_TESTS)
    foreach(var IN ITEMS CMAKE_BUILD_TYPE CMAKE_CXX_COMPILER CMAKE_CXX_FLAGS)
      if(NOT "${from_${var}}" STREQUAL "${${var}}")
        message(FATAL_ERROR "ZELK_REUSE_FROM=${from} has ${var}=\"${from_${var}}\", this build \"${${var}}\"")
      endif()
    endforeach()
    if(NOT "${from_CMAKE_HOME_DIRECTORY}" STREQUAL "${CMAKE_SOURCE_DIR}" OR NOT "${from_ZELK_SANITIZE}" STREQUAL ""
       OR NOT from_ZELK_TESTS)
      message(FATAL_ERROR "ZELK_REUSE_FROM=${from} is not a normal build of ${CMAKE_SOURCE_DIR} with the tests")
    endif()
    execute_process(COMMAND "${CMAKE_MAKE_PROGRAM}" -C "${from}" -t targets all
                    OUTPUT_VARIABLE graph RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "ZELK_REUSE_FROM=${from}: its build graph could not be read")
    endif()
    string(REGEX MATCHALL "CMakeFiles/[^:\n]+\\.o:" objects "${graph}")
    list(TRANSFORM objects REPLACE ":$" "")
    set_property(GLOBAL PROPERTY ZELK_REUSE_MANIFEST "${objects}")
  endif()
  get_property(objects GLOBAL PROPERTY ZELK_REUSE_MANIFEST)
  set(${out} "${objects}" PARENT_SCOPE)
endfunction()

function(zelk_reuse_objects target)
  zelk_reuse_manifest(manifest)
  list(FILTER manifest INCLUDE REGEX "^CMakeFiles/${target}\\.dir/")
  if(NOT manifest)
    message(FATAL_ERROR "ZELK_REUSE_FROM=${ZELK_REUSE_FROM} builds no objects of ${target}")
  endif()
  set(objects "")
  foreach(object IN LISTS manifest)
    if(NOT EXISTS "${ZELK_REUSE_FROM}/${object}")
      message(FATAL_ERROR "ZELK_REUSE_FROM=${ZELK_REUSE_FROM} lacks ${object}: build that folder first")
    endif()
    list(APPEND objects "${ZELK_REUSE_FROM}/${object}")
  endforeach()
  set_property(TARGET ${target} PROPERTY SOURCES ${objects})
endfunction()

# zelk_area_join(NAME <folder>...)
# Adds more folders to an area declared with zelk_area: their *.cpp to its library and tests/<folder>/*.cpp
# to its test program (a folder of its own without the build cost of another area).
function(zelk_area_join name)
  foreach(dir IN LISTS ARGN)
    file(GLOB srcs CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${dir}/*.cpp")
    target_sources(${name} PRIVATE ${srcs})
    if(TARGET test_${name})
      file(GLOB tests CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/${dir}/*.cpp")
      target_sources(test_${name} PRIVATE ${tests})
    endif()
  endforeach()
endfunction()

# zelk_area(NAME DIR <folder> [MORE <folders>...] [DEPS <targets>...])
# Declares an area's static library from <folder>/*.cpp (and the MORE folders' *.cpp) and, when tests exist,
# its test executable test_<NAME> from the same folders under tests/. An area without sources yet is an
# INTERFACE library so that areas above it can already name it.
set_property(GLOBAL PROPERTY ZELK_AREAS "")

function(zelk_area name)
  cmake_parse_arguments(A "" "DIR" "MORE;DEPS" ${ARGN})
  set(srcs "")
  set(test_globs "")
  foreach(dir IN ITEMS ${A_DIR} ${A_MORE})
    file(GLOB dir_srcs CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${dir}/*.cpp")
    list(APPEND srcs ${dir_srcs})
    list(APPEND test_globs "${PROJECT_SOURCE_DIR}/tests/${dir}/*.cpp")
  endforeach()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    zelk_unity(${name})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${name} PUBLIC ${A_DEPS})
    zelk_area_checked(${name} checked)
    if(NOT checked)
      target_compile_options(${name} PRIVATE -fno-sanitize=all)
      zelk_reuse(${name})
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${name} INTERFACE ${A_DEPS})
  endif()
  set_property(GLOBAL APPEND PROPERTY ZELK_AREAS ${name})

  zelk_area_checked(${name} checked)
  if(ZELK_TESTS AND checked)
    file(GLOB tests CONFIGURE_DEPENDS ${test_globs})
    if(tests)
      add_executable(test_${name} ${tests})
      zelk_unity(test_${name})
      zelk_test_code(test_${name})
      target_link_libraries(test_${name} PRIVATE ${name} zelk_test_support GTest::gmock GTest::gtest_main)
      # Every test program fails the test that leaves graphics releases queued behind it (one object, compiled
      # once for all programs).
      target_link_libraries(test_${name} PRIVATE zelk_release_queue_check)
      if(ZELK_TEST_EACH)
        gtest_discover_tests(test_${name} DISCOVERY_MODE PRE_TEST
                             PROPERTIES ENVIRONMENT "ZELK_TEST_AREA=${name}")
      else()
        # ctest runs each test program once, all its tests in one process: a process per test costs about a
        # tenth of a second to start (half a second sanitized), a fifth of the whole run, and running together
        # keeps tests honest about not depending on running alone. --gtest_filter picks single tests.
        add_test(NAME test_${name} COMMAND test_${name})
        set_tests_properties(test_${name} PROPERTIES ENVIRONMENT "ZELK_TEST_AREA=${name}")
      endif()
    endif()
  endif()
endfunction()

# Shared test helpers (fixture writers, temporary folders) under tests/support/.
function(zelk_test_support)
  file(GLOB srcs CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/support/*.cpp")
  if(srcs)
    add_library(zelk_test_support STATIC ${srcs})
    zelk_unity(zelk_test_support)
    target_include_directories(zelk_test_support PUBLIC "${PROJECT_SOURCE_DIR}")
    zelk_test_code(zelk_test_support RUNS_LONG)
    # The writers build real engine records (archives, models, shader containers); the build may merge them into
    # one object, so the engine libraries they call are declared here rather than left to each test program.
    target_link_libraries(zelk_test_support PUBLIC GTest::gtest engine_gs)
  else()
    add_library(zelk_test_support INTERFACE)
    target_include_directories(zelk_test_support INTERFACE "${PROJECT_SOURCE_DIR}")
  endif()
  # The release-queue check every test program registers: compiled once and linked into each of them, rather
  # than a unit of its own in every program (each cost as long as the headers it parses, most of a second).
  add_library(zelk_release_queue_check OBJECT "${PROJECT_SOURCE_DIR}/tests/release_queue_check.cpp")
  zelk_test_code(zelk_release_queue_check)
  target_link_libraries(zelk_release_queue_check PUBLIC zelk_test_support)
endfunction()

# Every bench/*.cpp becomes bench_<stem>, linked with all areas.
function(zelk_benchmarks)
  find_package(benchmark REQUIRED)
  get_property(areas GLOBAL PROPERTY ZELK_AREAS)
  file(GLOB benches CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/bench/*.cpp")
  foreach(src ${benches})
    get_filename_component(stem "${src}" NAME_WE)
    add_executable(bench_${stem} "${src}")
    target_link_libraries(bench_${stem} PRIVATE ${areas} benchmark::benchmark_main)
  endforeach()
  # The program-loop bench runs the whole program on the data tree that the test writers make.
  if(TARGET bench_program_loop_bench)
    if(NOT TARGET zelk_test_support)
      find_package(GTest REQUIRED)
      zelk_test_support()
    endif()
    target_link_libraries(bench_program_loop_bench PRIVATE zelk_test_support)
  endif()
endfunction()

# Every fuzz/*.cpp becomes fuzz_<stem>, a libFuzzer target linked with all areas.
function(zelk_fuzzers)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "fuzz targets need clang")
  endif()
  get_property(areas GLOBAL PROPERTY ZELK_AREAS)
  file(GLOB fuzzers CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/fuzz/*.cpp")
  foreach(src ${fuzzers})
    get_filename_component(stem "${src}" NAME_WE)
    add_executable(fuzz_${stem} "${src}")
    target_compile_options(fuzz_${stem} PRIVATE -fsanitize=fuzzer)
    target_link_options(fuzz_${stem} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(fuzz_${stem} PRIVATE ${areas})
  endforeach()
endfunction()
