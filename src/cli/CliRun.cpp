#include "cli/CliRun.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>

#include "cli/CliPresets.h"
#include "cli/CommandLine.h"
#include "cli/Interrupt.h"
#include "cli/RunReport.h"
#include "cli/TerminalProgress.h"
#include "engine/ConversionControl.h"
#include "engine/EngineTables.h"
#include "engine/RunOutputs.h"
#include "platform/Files.h"
#include "platform/Strings.h"
#include "settings/StoredSettings.h"

namespace {

constexpr int kExitFailed = 1;
// Also answered when SOURCE does not exist, before the settings are touched.
constexpr int kExitUsage = 2;

// Lets the main thread wait until the run says it has ended.
class FinishedSignal : public ProgressListener {
 public:
  void OnFinished() override {
    std::lock_guard guard(lock_);
    finished_ = true;
    changed_.notify_all();
  }
  // The flag makes the order of the two calls irrelevant: if OnFinished comes first, the predicate
  // is already true and Wait returns at once. It also absorbs spurious wake-ups. Nothing resets
  // it, so one signal serves one run.
  void Wait() {
    std::unique_lock guard(lock_);
    changed_.wait(guard, [this] { return finished_; });
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  bool finished_ = false;
};

// "1, 4, 8, 24 bits", or "no" for a format without a writer.
std::string WrittenDepths(const ImageFormat& format) {
  if (format.write == nullptr) return "no";
  std::string text;
  for (uint32_t depth : {1, 4, 8, 24}) {
    if (format.writableDepths.Contains(depth)) text += (text.empty() ? "" : ", ") + std::to_string(depth);
  }
  // Depths 1 and 24 give "1, 24 bits"; depth 1 alone gives "1 bit".
  return text + (text == "1" ? " bit" : " bits");
}

void WriteFormatRow(std::ostream& out, const std::string& position, const std::string& name,
                    const std::string& label, const std::string& reads, const std::string& writes) {
  char line[200];
  // The widths are minimums, so a longer text pushes the later columns right; snprintf cuts the
  // whole row at 199 characters.
  std::snprintf(line, sizeof line, "%2s  %-5s %-23s %-22s %s", position.c_str(), name.c_str(), label.c_str(),
                reads.c_str(), writes.c_str());
  std::string text = line;
  // Drops the padding left by empty last columns. For a row of blanks the search answers npos, and
  // npos + 1 wraps to 0, which erases everything.
  text.erase(text.find_last_not_of(' ') + 1);
  out << text << '\n';
}

// Every format of the table: the output list's entries by position and name, then the
// formats outside the list (read, and written back by "keep" where they have a writer).
void ListFormats(std::ostream& out) {
  WriteFormatRow(out, "", "-f", "output format", "reads", "writes");
  const FormatTable& table = GetEngineTables().formats;
  for (int32_t i = 0; i < table.Count(); ++i) {
    const FormatEntry& entry = *table.At(i);
    // An entry of type kImageNone stands for no format of its own, so its reads and writes columns
    // stay blank.
    const bool isFormat = entry.typeCode != kImageNone;
    WriteFormatRow(out, std::to_string(i), platform::ToUtf8(FormatName(i)), platform::ToUtf8(entry.description),
                   isFormat && entry.read ? entry.name : "", isFormat ? WrittenDepths(entry) : "");
  }
  for (const ImageFormat& format : ImageFormats()) {
    if (format.listPosition != ImageFormat::kNotListed) continue;
    WriteFormatRow(out, "", "", "(not in the list)", format.read ? format.name : "", WrittenDepths(format));
  }
}

// Stores the run's settings as the program's own, keeping the window's panel states, its
// ticked presets and, unless the run started from a preset, the preset its drop-down showed.
void SaveAsProgramSettings(SettingsStore& store, bool fromPreset) {
  SettingsStore previous;
  PutDefaults(previous);
  previous.LoadFromRegistry(kSettingsSubPath);
  for (int panel = 0; panel < 5; ++panel) store.SetFlag(keys::Panel(panel), previous.Flags(keys::Panel(panel)));
  if (!fromPreset) store.SetString(keys::ChosenPreset, previous.Strings(keys::ChosenPreset));
  store.SetString(keys::AlsoWrite, previous.Strings(keys::AlsoWrite));
  store.SaveToRegistry(kSettingsSubPath);
}

// The run's outputs: `stores` front first, one per --preset (one without any).
int Convert(std::vector<SettingsStore> stores, const CliRequest& request, const CliConsole& console) {
  const auto start = std::chrono::steady_clock::now();
  TerminalProgress progress(console.err, !request.quiet && console.errIsTerminal);
  std::vector<std::string> outputNames;
  if (stores.size() > 1) {
    for (const std::wstring& preset : request.presets) outputNames.push_back(platform::ToUtf8(preset));
  }
  RunReport report(console.out, progress, request.verbose && !request.quiet, outputNames);
  FinishedSignal finished;
  JobProcessor processor;
  ConversionControl control(processor, progress, finished, &report,
                            request.filesAtOnce > 0 ? request.filesAtOnce : DefaultFilesAtOnce(),
                            request.memoryMegabytes > 0 ? request.memoryMegabytes << 20 : DefaultMemoryBudget());
  {
    // Started before the worker so that the worker inherits the blocked interrupt.
    std::optional<InterruptWatch> interrupt;
    if (console.watchInterrupt) interrupt.emplace([&control] { control.Cancel(); });
    processor.Start();
    SettingsStore first = std::move(stores.front());
    stores.erase(stores.begin());
    control.Start(first, {}, std::move(stores));
    finished.Wait();
    // After a cancel the files under way are still being written: wait for them.
    processor.Stop();
    control.FinishFilesUnderWay();
  }
  progress.Clear();
  report.WriteSummary(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  return report.Failed() ? kExitFailed : 0;
}

}  // namespace

int RunQuenvarCli(const std::vector<std::wstring>& args, const CliConsole& console) {
  CliRequest request;
  std::wstring error;
  if (!ParseCommandLine(args, request, error)) {
    console.err << "quenvar-cli: " << platform::ToUtf8(error) << '\n' << std::flush;
    return kExitUsage;
  }
  switch (request.action) {
    case CliRequest::Action::Help:
      console.out << UsageText() << std::flush;
      return 0;
    case CliRequest::Action::Version:
      console.out << "quenvar-cli " << QUENVAR_VERSION << '\n' << std::flush;
      return 0;
    case CliRequest::Action::ListFormats:
      ListFormats(console.out);
      console.out << std::flush;
      return 0;
    case CliRequest::Action::Convert:
      break;
    default:
      return RunPresetAction(request, console);
  }
  if (!platform::FileExists(request.source)) {
    console.err << "quenvar-cli: source folder not found: " << platform::ToUtf8(request.source) << '\n'
                << std::flush;
    return kExitUsage;
  }

  // Output k: the defaults, --saved, the k-th preset, then the options on top.
  std::vector<std::optional<std::wstring>> presets(request.presets.begin(), request.presets.end());
  if (presets.empty()) presets.emplace_back();
  std::vector<SettingsStore> stores(presets.size());
  for (size_t output = 0; output < presets.size(); ++output) {
    if (!StartingStore(request, presets[output], stores[output], error)) {
      console.err << "quenvar-cli: " << platform::ToUtf8(error) << '\n' << std::flush;
      return kExitUsage;
    }
    ApplyToStore(request, stores[output]);
  }
  if (const std::wstring problem = OutputsProblem(stores); !problem.empty()) {
    console.err << "quenvar-cli: " << platform::ToUtf8(problem) << " (output N is the N-th --preset)\n" << std::flush;
    return kExitUsage;
  }
  if (request.save) SaveAsProgramSettings(stores.front(), !request.presets.empty());
  return Convert(std::move(stores), request, console);
}
