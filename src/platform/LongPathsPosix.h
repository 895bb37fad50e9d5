#pragma once
// Paths of any length for the POSIX file calls. The system takes at most PATH_MAX bytes in
// one path, so a longer one is opened a stretch of folders at a time and named by the
// deepest folder opened and the rest below it, which the *at() calls take. Shorter paths
// go as they stand, so they behave as they always did.
#include <string>

namespace platform {

class PathAt {
 public:
  explicit PathAt(const std::string& path);
  ~PathAt();
  PathAt(const PathAt&) = delete;
  PathAt& operator=(const PathAt&) = delete;

  // False when a folder on the way could not be opened; errno says why right after.
  bool Reached() const { return error_ == 0; }
  int Folder() const { return folder_; }  // AT_FDCWD for a short path
  const char* Name() const { return name_.c_str(); }

 private:
  void Fail(int error);

  int folder_;
  std::string name_;
  int error_ = 0;
};

}  // namespace platform
