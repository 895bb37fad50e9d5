#pragma once
// What happened to one source file. The window ignores it; the command-line converter
// counts and reports it.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "imaging/picture/ImageError.h"
#include "platform/FileTimes.h"

enum class FileOutcome {
  Converted,
  SkippedExisting,  // the output exists and overwriting is off
  NotAPicture,      // a file that was read and that no reader recognises
  Failed,           // a file that could not be read (gone, locked, refused), a picture that
                    // could not be decoded, or one whose result could not be saved
  NotRegularFile,   // a pipe, socket or device: never opened
};

// How a JPEG source became a JPEG XL file.
enum class JpegToJxl {
  NotApplicable,  // not a JPEG written as JPEG XL
  Recompressed,   // from its DCT data, losslessly: the JPEG file can be rebuilt
  PixelsEncoded,  // its pixels changed, or its data could not pass
};

// What a file-size limit chose for a file.
struct SizeFit {
  int32_t quality = 0;  // 0 for formats without one
  uint32_t width = 0;
  uint32_t height = 0;
  uint64_t bytes = 0;
  bool shrunk = false;  // smaller than the picture would otherwise have been
};

struct ConversionOutcome {
  FileOutcome result = FileOutcome::NotAPicture;
  size_t output = 0;  // which of the run's outputs, from 0, as reported
  std::wstring outputPath;  // empty when the file was never named
  // When each frame or page goes to a file of its own, the files of the frames after the
  // first (outputPath is the first's); empty otherwise.
  std::vector<std::wstring> framePaths;
  std::string reason;       // why, for NotAPicture and Failed
  ImageError error = ImageError::None;  // its code, where the picture said one
  std::optional<platform::FileTimes> sourceTimes;  // the source's, as it was loaded
  std::wstring sourcePath;                         // the file loaded
  JpegToJxl jpegToJxl = JpegToJxl::NotApplicable;
  std::optional<SizeFit> sizeFit;  // when a size limit was set and the file was written
  std::string decodeNote;  // how the reader got the pixels, where it has several ways
};

// Why the listing of a run did not go into a folder.
enum class FolderPassedOver {
  AlreadyVisited,  // reached again through a link, a junction or a mount: not followed
  NotListed,       // it could not be listed
};

// Receives the outcome of every file of a run, one file at a time in listing order (the
// outputs of one source in the run's order), on
// the thread that converted the file (or one that converted a file after it); and, while
// the run lists its folders (before any file's outcome), each folder it does not go into.
class FileOutcomeObserver {
 public:
  virtual ~FileOutcomeObserver() = default;
  virtual void OnFileDone(const std::wstring& sourcePath, const ConversionOutcome& outcome) = 0;
  // `reason` says why a folder could not be listed.
  virtual void OnFolderPassedOver(const std::wstring& folderPath, FolderPassedOver why, const std::string& reason) = 0;
};
