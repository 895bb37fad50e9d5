/*
 * Builds paths below QUENVAR_TEST_DATA, or below tests/data in the working directory when it is
 * unset.
 */
#include "TestData.h"

#include <cstdlib>

#include "platform/Strings.h"

std::wstring TestDataFile(const std::wstring& relative) {
  const char* root = std::getenv("QUENVAR_TEST_DATA");
  return platform::FromUtf8(root != nullptr ? root : "tests/data") + L"/" + relative;
}
