#include "cli/RunReport.h"

#include <cstdio>

#include "imaging/formats/ImageFormats.h"
#include "platform/Strings.h"

namespace {

std::string JpegToJxlNote(JpegToJxl how) {
  switch (how) {
    case JpegToJxl::NotApplicable:
      return "";
    case JpegToJxl::Recompressed:
      return " (JPEG data recompressed losslessly)";
    case JpegToJxl::PixelsEncoded:
      return " (pixels encoded)";
  }
  return "";
}

// What a size limit chose: "quality 71, 291 KB" or "quality 30, shrunk to 1600x1067, 298 KB".
std::string SizeFitNote(const std::optional<SizeFit>& fit) {
  if (!fit) return "";
  std::string note = " (";
  if (fit->quality > 0) note += "quality " + std::to_string(fit->quality) + ", ";
  if (fit->shrunk) note += "shrunk to " + std::to_string(fit->width) + "x" + std::to_string(fit->height) + ", ";
  return note + std::to_string((fit->bytes + 1023) / 1024) + " KB)";
}

std::string VerboseLine(const std::wstring& sourcePath, const ConversionOutcome& outcome) {
  const std::string source = platform::ToUtf8(sourcePath);
  const std::string output = platform::ToUtf8(outcome.outputPath);
  switch (outcome.result) {
    case FileOutcome::Converted:
      return source + ": converted -> " + output + JpegToJxlNote(outcome.jpegToJxl) + SizeFitNote(outcome.sizeFit) +
             (outcome.decodeNote.empty() ? "" : " (" + outcome.decodeNote + ")");
    case FileOutcome::SkippedExisting:
      return source + ": skipped (exists) " + output;
    case FileOutcome::NotAPicture:
      // A reason only when the file could not be opened; none for a file of no format.
      if (outcome.reason.empty() || outcome.error == ImageError::UnknownFormat) return source + ": not a picture";
      return source + ": not a picture: " + outcome.reason;
    case FileOutcome::Failed: {
      std::string line = source + ": failed: " + (outcome.reason.empty() ? "cannot write the file" : outcome.reason);
      // A picture that could not be read never got an output name.
      if (!output.empty()) line += " (" + output + ")";
      return line;
    }
  }
  return source;
}

}  // namespace

void RunReport::OnFileDone(const std::wstring& sourcePath, const ConversionOutcome& outcome) {
  std::lock_guard guard(lock_);
  switch (outcome.result) {
    case FileOutcome::Converted:
      ++counts_.converted;
      if (outcome.sizeFit && outcome.sizeFit->shrunk) ++counts_.shrunk;
      break;
    case FileOutcome::SkippedExisting:
      ++counts_.skipped;
      break;
    case FileOutcome::NotAPicture:
      ++counts_.notPictures;
      break;
    case FileOutcome::Failed:
      ++counts_.failed;
      break;
  }
  if (verbose_) {
    progress_.Clear();
    out_ << VerboseLine(sourcePath, outcome) << '\n' << std::flush;
  }
}

RunCounts RunReport::Counts() const {
  std::lock_guard guard(lock_);
  return counts_;
}

void RunReport::WriteSummary(double seconds) const {
  const RunCounts counts = Counts();
  // Files shrunk to fit a size limit are named only when there are some.
  char shrunk[64] = "";
  if (counts.shrunk > 0) std::snprintf(shrunk, sizeof shrunk, " (%d shrunk to fit the size limit)", counts.shrunk);
  char line[224];
  std::snprintf(line, sizeof line, "converted %d%s, skipped %d (already exist), not pictures %d, failed %d, in %.2f s",
                counts.converted, shrunk, counts.skipped, counts.notPictures, counts.failed, seconds);
  out_ << line << '\n' << std::flush;
}
