#include "platform/LongPathsPosix.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

PathAt::PathAt(const std::string& path) : folder_(AT_FDCWD), name_(path) {
  while (name_.size() >= PATH_MAX) {
    // The longest run of whole folders the system takes in one path.
    const size_t cut = name_.rfind('/', PATH_MAX - 2);
    if (cut == std::string::npos || cut == 0) {
      Fail(ENAMETOOLONG);  // one name longer than any file system allows
      return;
    }
    const int next = openat(folder_, name_.substr(0, cut).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (next < 0) {
      Fail(errno);
      return;
    }
    if (folder_ != AT_FDCWD) close(folder_);
    folder_ = next;
    const size_t rest = name_.find_first_not_of('/', cut);
    name_ = rest == std::string::npos ? "." : name_.substr(rest);
  }
}

void PathAt::Fail(int error) {
  if (folder_ != AT_FDCWD) close(folder_);
  folder_ = AT_FDCWD;
  error_ = error;
  errno = error;
}

PathAt::~PathAt() {
  if (folder_ != AT_FDCWD) close(folder_);
}

}  // namespace platform
