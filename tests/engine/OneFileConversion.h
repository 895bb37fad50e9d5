#pragma once
// The fixture of tests that convert one file at a time through ConvertOneFile.
#include <gtest/gtest.h>

#include <string>

#include "TempFolder.h"
#include "OneFileSteps.h"
#include "engine/ConvertOneFile.h"
#include "engine/EnginePaths.h"
#include "platform/Files.h"

// A source and a destination folder and the options of one conversion, for tests that
// convert one file at a time.
class OneFileConversionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(platform::CreateFolderWithParents(source));
    ASSERT_TRUE(platform::CreateFolderWithParents(destination));
    options.destPath = destination;
  }

  bool Convert(const std::wstring& fileName, const std::wstring& relativeFolder = L"") {
    return ConvertThroughSteps(options, nameTemplate, source, relativeFolder, fileName, outcome);
  }

  TempFolder folder;
  const std::wstring source = folder / L"in";
  const std::wstring destination = folder / L"out";
  // How output paths are spelled: the destination with "/" separators.
  const std::wstring written = NormaliseFolderPath(destination);
  ConversionOptions options;
  NameTemplate nameTemplate{L"{name}.{ext}"};
  ConversionOutcome outcome;
};
