#pragma once
// Each test gets a registry key of its own. On POSIX the registry lives in files under
// XDG_CONFIG_HOME, which points into a temporary folder for the test; on Windows it is
// the real (Wine) registry, under a key unique to the test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "TempFolder.h"
#include "platform/Strings.h"

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifndef _WIN32
    config_ = std::make_unique<TempFolder>();
    setenv("XDG_CONFIG_HOME", platform::ToUtf8(config_->Path()).c_str(), 1);
#endif
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    subPath = L"QuenvarTests\\" + platform::FromUtf8(info->test_suite_name()) + L"." +
              platform::FromUtf8(info->name());
  }

#ifndef _WIN32
  // The file that holds the test's key, and the folder of its subkeys.
  std::wstring KeyFile() const { return KeyFolder() + L".reg"; }
  std::wstring KeyFolder() const {
    std::wstring relative = subPath;
    for (wchar_t& c : relative) {
      if (c == L'\\') c = L'/';
    }
    return config_->Path() + L"/" + relative;
  }
  const std::wstring& ConfigFolder() const { return config_->Path(); }
#endif

  std::wstring subPath;

 private:
#ifndef _WIN32
  std::unique_ptr<TempFolder> config_;
#endif
};
