# quenvar_add_test(NAME SOURCES... LIBS...): one GoogleTest executable, run by CTest
# (through scripts/wine-run in the Windows build, see cmake/mingw-w64.cmake).
if(BUILD_TESTING)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

# Test data as the program sees it: under Wine the checkout is on drive Z:.
if(WIN32)
  set(QUENVAR_TEST_DATA_DIR Z:${PROJECT_SOURCE_DIR}/tests/data)
else()
  set(QUENVAR_TEST_DATA_DIR ${PROJECT_SOURCE_DIR}/tests/data)
endif()

function(quenvar_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} quenvar_options GTest::gtest GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name})
  # Settings a test writes without choosing a folder land in the build folder, never in the
  # user's own ~/.config (on Windows each run has a registry of its own anyway).
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QUENVAR_TEST_DATA=${QUENVAR_TEST_DATA_DIR};XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/${name}.config;LANG=C;LC_ALL=C"
    TIMEOUT 600)
endfunction()
