/*
 * Quotes paths, runs shell commands silently and finds out by a trial round trip which formats
 * ImageMagick can read, probing once per extension in a process.
 */
#include "OutsideTools.h"

#include <cstdlib>
#include <map>
#include <mutex>

#include "TempFolder.h"
#include "platform/Strings.h"

std::string Quoted(const std::wstring& path) { return "'" + platform::ToUtf8(path) + "'"; }

bool RunQuietly(const std::string& command) {
#ifdef _WIN32
  (void)command;
  return false;
#else
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
#endif
}

bool ImageMagickReadsBack(const std::string& extension) {
  static std::mutex lock;
  static std::map<std::string, bool> known;
  // Held through the probe as well, so a second thread waits for the answer instead of probing
  // again.
  const std::lock_guard<std::mutex> guard(lock);
  auto found = known.find(extension);
  if (found == known.end()) {
    const TempFolder folder;
    const std::string probe = "'" + platform::ToUtf8(folder / platform::FromUtf8("probe." + extension)) + "'";
    const bool reads = RunQuietly("convert rose: -depth 8 " + probe) && RunQuietly("convert " + probe + " ppm:-");
    found = known.emplace(extension, reads).first;
  }
  return found->second;
}
