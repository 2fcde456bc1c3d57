# Build settings shared by every target of the suite.

include(GoogleTest)
include(${CMAKE_CURRENT_LIST_DIR}/Controls.cmake)

# Where the class registry of the controls lives in this build. Hosts read the
# PV_CLASS_REGISTRY environment variable first and fall back to this file.
set(PV_CLASS_REGISTRY_FILE "${CMAKE_BINARY_DIR}/classes.reg" CACHE FILEPATH
    "Class registry file that the build registers its controls in")

if(PV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Our own code builds with warnings as errors.
function(pv_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wnon-virtual-dtor
                                           -Wno-missing-field-initializers)
endfunction()

set(PV_TEST_ENV
    "QT_QPA_PLATFORM=offscreen"
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1"
    "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
    "PV_CLASS_REGISTRY=${PV_CLASS_REGISTRY_FILE}"
    "PV_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    "PV_BINARY_DIR=${PROJECT_BINARY_DIR}")

# pv_add_gtest(name SOURCES ... [LIBS ...] [LABELS ...] [TIMEOUT s] [RESOURCE_LOCK ...])
# A GoogleTest program whose cases become CTest tests carrying the labels.
function(pv_add_gtest name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS;RESOURCE_LOCK;FIXTURES" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${name} ${T_SOURCES})
  pv_target_defaults(${name})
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
