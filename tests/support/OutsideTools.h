#pragma once
// The outside programs some tests take their references from (ImageMagick, OpenJPEG's
// tools, libjxl's and libavif's). Debian updates them under the tests, and its security
// updates have withdrawn readers before while keeping the writers, so a test asks what a
// tool can do here before relying on it, and says what it leaves out.
#include <string>

// `path` in single quotes, as a shell argument (test paths hold no quote).
std::string Quoted(const std::wstring& path);

// Runs `command` through the shell with its output silenced; true when it exits 0.
// Always false in Windows builds, which have none of these tools.
bool RunQuietly(const std::string& command);

// Whether this ImageMagick reads back a file of `extension` ("pgx") that it wrote itself.
bool ImageMagickReadsBack(const std::string& extension);
