# Build settings shared by every target of the suite.

include(GoogleTest)
include(${CMAKE_CURRENT_LIST_DIR}/Controls.cmake)

# Where the class registry of the controls lives in this build. Hosts read the
# PV_CLASS_REGISTRY environment variable first and fall back to this file.
set(PV_CLASS_REGISTRY_FILE "${CMAKE_BINARY_DIR}/classes.reg" CACHE FILEPATH
    "Class registry file that the build registers its controls in")

# Line tables (-g1) instead of full debug information in the configurations
# that carry it: backtraces, sanitizer reports and profiles keep their file
# names and lines, while compiling and linking take less time and the build
# folder less room. PV_FULL_DEBUG_INFO brings back the variables and
# types for a debugger session.
# Line tables hold no variable locations, so GCC's variable tracking, which
# works them out through every optimisation pass, is switched off with them:
# it took a third of the compile time of an optimised unit, more under the
# sanitizers, for output that -g1 throws away.
if(NOT PV_FULL_DEBUG_INFO)
  add_compile_options(
    $<$<CONFIG:Debug,RelWithDebInfo>:-g1>
    $<$<AND:$<CONFIG:Debug,RelWithDebInfo>,$<CXX_COMPILER_ID:GNU>>:-fno-var-tracking>
    $<$<AND:$<CONFIG:Debug,RelWithDebInfo>,$<CXX_COMPILER_ID:GNU>>:-fno-var-tracking-assignments>)
endif()

# The sanitizer build runs our libraries and the kit at -O1, as the
# sanitizers' makers advise: the CPU-bound tests (decoding, recording, the
# programs under Xvfb) spend their time there; it costs about a third more
# compile time than -O0 (the test sources stay at -O0, see
# pv_test_unity_build), and the reports keep their lines. GCC's may-be-uninitialized
# analysis reports false positives on the sanitizers' instrumented code (the
# standard library's regex compiler, for one); the release build, built with
# warnings as errors in CI too, keeps that warning.
if(PV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer $<$<CONFIG:Debug>:-O1>
                      $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>)
  add_link_options(-fsanitize=address,undefined)
endif()

# Linking is a fair share of a build with fifty test programs: lld (a
# package of scripts/packages.txt) links them in under half the time of the
# default linker, gold nearly as fast; the default linker is the fall-back.
option(PV_FAST_LINKER "Link with lld (or gold) when the compiler can" ON)
if(PV_FAST_LINKER)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld PV_LINKER_LLD)
  if(PV_LINKER_LLD)
    add_link_options(-fuse-ld=lld)
  else()
    check_linker_flag(CXX -fuse-ld=gold PV_LINKER_GOLD)
    if(PV_LINKER_GOLD)
      add_link_options(-fuse-ld=gold)
    endif()
  endif()
endif()

# Our own code builds with warnings; with PV_WERROR (what CI and developers
# build with) they are errors. It is off by default so that a build with
# another compiler or at another optimisation level, which brings warnings of
# its own, still finishes.
function(pv_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wnon-virtual-dtor
                                           -Wno-missing-field-initializers
                                           $<$<BOOL:${PV_WERROR}>:-Werror>)
endfunction()

set(PV_TEST_ENV
    "QT_QPA_PLATFORM=offscreen"
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1"
    "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
    "PV_CLASS_REGISTRY=${PV_CLASS_REGISTRY_FILE}"
    "PV_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    "PV_BINARY_DIR=${PROJECT_BINARY_DIR}")

# Test programs compile as unity builds: a test source costs a few seconds
# of parsing the standard library's and GoogleTest's headers before its own
# code, so batches of sources share one parse (about 2.4 times less compile
# time than one source at a time). Precompiled headers were measured and
# left out: GCC 12 takes as long to load a 140 MB precompiled GoogleTest and
# standard library header, built with the sanitizers' -g, as to parse them.
# A batch is small enough that changing one test recompiles little.
# The test sources themselves compile at -O0 in the sanitizer build: the
# time a test takes goes into the code under test and the kit (at -O1 there),
# while GCC takes two thirds longer over a batch of test cases at -O1.
set(PV_TEST_UNITY_BATCH 8)
function(pv_test_unity_build target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON
                                             UNITY_BUILD_BATCH_SIZE ${PV_TEST_UNITY_BATCH})
  if(PV_SANITIZE)
    target_compile_options(${target} PRIVATE $<$<CONFIG:Debug>:-O0>)
  endif()
endfunction()

# pv_add_gtest(name SOURCES ... [LIBS ...] [LABELS ...] [TIMEOUT s] [RESOURCE_LOCK ...])
# A GoogleTest program whose cases become CTest tests carrying the labels.
# The labels hold for every case of the program: sources whose cases carry
# other labels go into a program of their own.
function(pv_add_gtest name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS;RESOURCE_LOCK;FIXTURES" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${name} ${T_SOURCES})
  pv_target_defaults(${name})
  pv_test_unity_build(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main Threads::Threads)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT ${T_TIMEOUT})
  # List-valued properties (labels, environment, locks) do not survive the
  # argument passing of gtest_discover_tests, which splits them into separate
  # property names. A second script, run by ctest after the discovery, sets
  # them on the discovered cases (${name}_TESTS) with each list in one
  # bracket argument.
  set(props_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake")
  set(lines "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES\n")
  string(APPEND lines "    LABELS [==[${T_LABELS}]==]\n    ENVIRONMENT [==[${PV_TEST_ENV}]==]\n")
  if(T_RESOURCE_LOCK)
    string(APPEND lines "    RESOURCE_LOCK [==[${T_RESOURCE_LOCK}]==]\n")
  endif()
  if(T_FIXTURES)
    string(APPEND lines "    FIXTURES_REQUIRED [==[${T_FIXTURES}]==]\n")
  endif()
  string(APPEND lines "  )\nendif()\n")
  file(WRITE "${props_file}" "${lines}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${props_file}")
endfunction()
