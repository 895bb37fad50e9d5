/*
 * Reduces each output's settings to the values that decide its file paths and looks for two
 * outputs whose values are all equal. PathRuleOf builds one PathRule per output, bringing
 * different spellings of the same choice to one form, and OutputsProblem compares the rules in
 * pairs and words the message for the first clash.
 */
#include "engine/RunOutputs.h"

#include "engine/EnginePaths.h"
#include "engine/EngineTables.h"
#include "settings/StoredSettings.h"

namespace {

// Everything that makes an output's paths, as its run would use it.
struct PathRule {
  std::wstring destination;
  bool mirrored = false;
  std::wstring renameCommand;
  bool uppercase = false;
  std::wstring extension;  // empty: the source's own

  bool operator==(const PathRule&) const = default;
};

// `sourceFolder`: the run's, the first output's.
PathRule PathRuleOf(const SettingsStore& stored, const std::wstring& sourceFolder) {
  SettingsStore settings(stored);
  const ConversionOptions options = ConversionOptions::FromStore(settings);
  PathRule rule;
  // A front end puts the source folder into DestPath when it is the destination.
  rule.destination = NormaliseFolderPath(settings.Flags(keys::UseSourceFolder) ? sourceFolder : options.destPath);
  rule.mirrored = options.saveFolderStructure;
  const std::wstring renameCommand = settings.Strings(keys::RenameCommand);
  // An empty command and the default template written out count as the same, so such a pair is
  // still found to clash.
  rule.renameCommand = renameCommand.empty() ? NameTemplate::kDefault : renameCommand;
  rule.uppercase = options.fileNameUppercase;
  rule.extension = EntryOrFirst(GetEngineTables().formats, options.format)->ResultExtension();
  if (rule.uppercase) rule.extension = ApplyUppercase(rule.extension);
  return rule;
}

}  // namespace

RunOutput::RunOutput(SettingsStore& settings)
    : options(ConversionOptions::FromStore(settings)), nameTemplate(settings.Strings(keys::RenameCommand)) {}

std::wstring OutputsProblem(const std::vector<SettingsStore>& outputs) {
  if (outputs.empty()) return L"";
  // The first output's source folder stands for all of them, so two outputs that write to the
  // source folder get equal destinations whatever their own SourcePath says.
  const std::wstring sourceFolder = SettingsStore(outputs.front()).Strings(keys::SourcePath);
  std::vector<PathRule> rules;
  for (const SettingsStore& output : outputs) rules.push_back(PathRuleOf(output, sourceFolder));
  // With outputs 1 and 3 alike and 2 different, the match comes at later = 2, earlier = 0 and is
  // reported as "outputs 1 and 3". A single output never enters the loop.
  for (size_t later = 1; later < rules.size(); ++later) {
    for (size_t earlier = 0; earlier < later; ++earlier) {
      if (rules[earlier] != rules[later]) continue;
      return L"outputs " + std::to_wstring(earlier + 1) + L" and " + std::to_wstring(later + 1) +
             L" would write the same files: same destination, rename template, upper-casing and extension";
    }
  }
  return L"";
}
