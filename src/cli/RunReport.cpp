/*
 * Tallies the outcome of each file and folder of a run and turns them into text. OnFileDone and
 * OnFolderPassedOver update the counters and hand a line to WriteLine, which drops it unless the
 * run is verbose. Counts adds the per-output tallies together, and both Failed and WriteSummary
 * build on that sum. One mutex guards the counters; it is not recursive, so code that holds it
 * must not call Counts.
 */
#include "cli/RunReport.h"

#include <cstdio>

#include "imaging/formats/ImageFormats.h"
#include "platform/Strings.h"

namespace {

// The notes start with a space because VerboseLine appends them straight after the output path; an
// empty note leaves the line unchanged.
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
  // A quality of 0 or less is left out of the note, so a file that was only shrunk starts with
  // "shrunk to".
  if (fit->quality > 0) note += "quality " + std::to_string(fit->quality) + ", ";
  if (fit->shrunk) note += "shrunk to " + std::to_string(fit->width) + "x" + std::to_string(fit->height) + ", ";
  // Rounds up to whole KB: 2048 bytes give 2 KB, 2049 give 3 KB, and a file of one byte shows as 1
  // KB rather than 0.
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
      // A failure without a reason is reported as a write failure, so code that fails a file for
      // another cause has to fill in the reason.
      std::string line = source + ": failed: " + (outcome.reason.empty() ? "cannot write the file" : outcome.reason);
      // A picture that could not be read never got an output name.
      if (!output.empty()) line += " (" + output + ")";
      return line;
    }
    case FileOutcome::NotRegularFile:
      return source + ": skipped: not a regular file";
  }
  return source;
}

}  // namespace

void RunReport::OnFileDone(const std::wstring& sourcePath, const ConversionOutcome& outcome) {
  std::lock_guard guard(lock_);
  // An output index past the end is counted under the last output instead of reaching outside the
  // vector. The constructor makes at least one entry, so size() - 1 cannot wrap around.
  RunCounts& counts = counts_[std::min(outcome.output, counts_.size() - 1)];
  switch (outcome.result) {
    case FileOutcome::Converted:
      ++counts.converted;
      // A shrunk file is counted here as well as under converted, so the two must not be added
      // together.
      if (outcome.sizeFit && outcome.sizeFit->shrunk) ++counts.shrunk;
      break;
    case FileOutcome::SkippedExisting:
      ++counts.skipped;
      break;
    case FileOutcome::NotAPicture:
      ++counts.notPictures;
      break;
    case FileOutcome::Failed:
      ++counts.failed;
      break;
    case FileOutcome::NotRegularFile:
      ++counts.notRegularFiles;
      break;
  }
  const std::string line = VerboseLine(sourcePath, outcome);
  // A run of one output has no names, so index 0 is already out of range and the line goes out
  // without a "[name]" prefix.
  WriteLine(outcome.output < outputNames_.size() ? "[" + outputNames_[outcome.output] + "] " + line : line);
}

void RunReport::OnFolderPassedOver(const std::wstring& folderPath, FolderPassedOver why, const std::string& reason) {
  std::lock_guard guard(lock_);
  const std::string folder = platform::ToUtf8(folderPath);
  switch (why) {
    case FolderPassedOver::AlreadyVisited:
      ++linksNotFollowed_;
      WriteLine(folder + ": not followed (folder already visited)");
      break;
    case FolderPassedOver::NotListed:
      ++foldersNotListed_;
      WriteLine(folder + ": failed: cannot list the folder: " + reason);
      break;
  }
}

// Both callers hold lock_, which keeps lines from different threads whole. The progress display is
// cleared first so that the line does not run into it.
void RunReport::WriteLine(const std::string& line) {
  if (!verbose_) return;
  progress_.Clear();
  out_ << line << '\n' << std::flush;
}

RunCounts RunReport::Counts() const {
  std::lock_guard guard(lock_);
  RunCounts total;
  for (const RunCounts& counts : counts_) {
    total.converted += counts.converted;
    total.skipped += counts.skipped;
    total.notPictures += counts.notPictures;
    total.failed += counts.failed;
    total.shrunk += counts.shrunk;
    total.notRegularFiles += counts.notRegularFiles;
  }
  // Folders are counted once for the run, not per output, so these two are filled in only on the
  // total.
  total.foldersNotListed = foldersNotListed_;
  total.linksNotFollowed = linksNotFollowed_;
  return total;
}

// Skipped files, files that are not pictures and links not followed do not make a run fail.
bool RunReport::Failed() const {
  const RunCounts counts = Counts();
  return counts.failed > 0 || counts.foldersNotListed > 0;
}

namespace {

std::string CountsLine(const RunCounts& counts) {
  const auto count = [](const char* before, int number, const char* after = "") {
    return before + std::to_string(number) + after;
  };
  std::string line = count("converted ", counts.converted);
  // Files shrunk to fit a size limit are named only when there are some.
  if (counts.shrunk > 0) line += count(" (", counts.shrunk, " shrunk to fit the size limit)");
  line += count(", skipped ", counts.skipped, " (already exist)");
  if (counts.notRegularFiles > 0) line += count(", skipped ", counts.notRegularFiles, " (not regular files)");
  line += count(", not pictures ", counts.notPictures) + count(", failed ", counts.failed);
  return line;
}

}  // namespace

void RunReport::WriteSummary(double seconds) const {
  if (outputNames_.size() > 1) {
    // The lock covers just this block and is released before Counts below takes it again; holding
    // it for the whole method would deadlock.
    std::lock_guard guard(lock_);
    for (size_t output = 0; output < outputNames_.size(); ++output) {
      out_ << outputNames_[output] << ": " << CountsLine(counts_[output]) << '\n';
    }
  }
  const RunCounts counts = Counts();
  const auto count = [](const char* before, int number) { return before + std::to_string(number); };
  std::string line = CountsLine(counts);
  if (counts.foldersNotListed > 0) line += count(", folders not listed ", counts.foldersNotListed);
  if (counts.linksNotFollowed > 0) line += count(", links not followed ", counts.linksNotFollowed);
  char time[32];
  std::snprintf(time, sizeof time, ", in %.2f s", seconds);
  out_ << line << time << '\n' << std::flush;
}
