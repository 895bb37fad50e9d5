# quenvar_add_test(NAME SOURCES... LIBS...): one GoogleTest executable, run by CTest
# (through Wine in the Windows build, see cmake/mingw-w64.cmake).
if(BUILD_TESTING)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

function(quenvar_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} quenvar_options GTest::gtest GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QUENVAR_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data;LANG=C;LC_ALL=C"
    TIMEOUT 600)
endfunction()
