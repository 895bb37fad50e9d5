#pragma once
// A fresh folder for one test, removed with everything in it when the object ends.
#include <string>

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::wstring& Path() const { return path_; }
  // Path() + "/" + relative.
  std::wstring operator/(const std::wstring& relative) const { return path_ + L"/" + relative; }

 private:
  std::wstring path_;
};
