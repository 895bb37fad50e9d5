/*
 * Turns the argument list into a CliRequest and, as a separate step, writes that request into a
 * settings store. ParseCommandLine walks the arguments once, gathers what is not an option as
 * operands, and checks combinations after the loop because options may come in any order.
 * ApplyToStore adds the paths and then calls ApplyOptionsToStore, which leaves settings that were
 * not asked for mostly as the defaults, saved settings or preset had them. Formats and depths are
 * held as table positions, the form the store takes, and the usage text draws its format names
 * from the same table as the parser.
 */
#include "cli/CommandLine.h"

#include <cwctype>
#include <string>
#include <vector>

#include "cli/Geometry.h"
#include "engine/EngineTables.h"
#include "platform/Strings.h"
#include "platform/Files.h"
#include "settings/Presets.h"
#include "settings/StoredSettings.h"

namespace {

std::wstring Lowered(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return text;
}

// Accepts one to three decimal digits, so the std::stoi calls behind it can neither throw nor
// overflow: the largest number is 999. An empty text, a sign or a space fails.
bool IsDigits(const std::wstring& text) {
  if (text.empty() || text.size() > 3) return false;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') return false;
  }
  return true;
}

// Takes a list position or a name. One to three digits are read as a position and never as a name:
// with 15 entries, "14" is the last one and "15" is refused without a search by name. On failure
// the output keeps its value.
bool ParseFormat(const std::wstring& text, int32_t& format) {
  const int32_t count = GetEngineTables().formats.Count();
  if (IsDigits(text)) {
    const int32_t position = std::stoi(text);
    if (position >= count) return false;
    format = position;
    return true;
  }
  // Only the typed text is lowered, so "BMP" finds "bmp"; the table's own names have to be in
  // lower case to match.
  const std::wstring name = Lowered(text);
  for (int32_t i = 0; i < count; ++i) {
    if (FormatName(i) == name) {
      format = i;
      return true;
    }
  }
  return false;
}

bool ParseFilesAtOnce(const std::wstring& text, int& filesAtOnce) {
  if (!IsDigits(text)) return false;
  const int count = std::stoi(text);
  // 0 is refused because Convert reads a 0 in the request as "not given" and takes the default
  // number instead.
  if (count < 1 || count > kMostFilesAtOnce) return false;
  filesAtOnce = count;
  return true;
}

bool ParseMemory(const std::wstring& text, uint64_t& megabytes) {
  // Nine digits at most keep the value below 1,000,000,000, so std::stoull cannot overflow, and
  // the bytes Convert makes of it with a shift by 20 (about 1.05e15) still fit in 64 bits.
  if (text.empty() || text.size() > 9 || text.find_first_not_of(L"0123456789") != std::wstring::npos) return false;
  const uint64_t value = std::stoull(text);
  // As with the files at once, 0 is what the request holds when the option is absent.
  if (value < 1) return false;
  megabytes = value;
  return true;
}

// Yields a position in the colour depth table, not a number of bits: "24" gives the index of the
// entry whose bitsPerPixel is 24. A number that no entry has is refused.
bool ParseDepth(const std::wstring& text, int32_t& bpp) {
  if (text == L"keep") {
    bpp = 0;
    return true;
  }
  if (!IsDigits(text)) return false;
  const int32_t bits = std::stoi(text);
  const ColourDepthTable& table = GetEngineTables().colourDepths;
  // Position 0 stands for "keep", which was dealt with above, so the search starts at 1.
  for (int32_t i = 1; i < table.Count(); ++i) {
    if (table.At(i)->bitsPerPixel == bits) {
      bpp = i;
      return true;
    }
  }
  return false;
}

bool ParseQuality(const std::wstring& text, int32_t& quality) {
  if (!IsDigits(text)) return false;
  const int32_t value = std::stoi(text);
  // Both ends of the range are allowed.
  if (value < kLowestQuality || value > kHighestQuality) return false;
  quality = value;
  return true;
}

// The --metadata, --raw and --frames names, by stored value.
const wchar_t* const kMetadataNames[kMetadataChoiceCount] = {L"keep", L"no-location", L"none"};
const wchar_t* const kRawDevelopNames[kRawDevelopChoiceCount] = {L"auto", L"preview", L"full"};
const wchar_t* const kFramesNames[kFramesChoiceCount] = {L"first", L"each"};

// The index of the matching name is the value that gets stored, so the order of a name array must
// not change: "none" gives 2 for --metadata. The comparison is exact, so "None" is refused, and
// the array's length is deduced from the argument.
template <size_t count>
bool ParseChoice(const std::wstring& text, const wchar_t* const (&names)[count], int32_t& choice) {
  for (size_t i = 0; i < count; ++i) {
    if (text == names[i]) {
      choice = static_cast<int32_t>(i);
      return true;
    }
  }
  return false;
}

// Options that switch one stored flag on.
struct FlagOption {
  const wchar_t* shortName;  // nullptr when there is none
  const wchar_t* longName;
  // FlagKey hands out the address of this key, which stays valid because the table lives as long
  // as the program.
  const std::wstring& key;
};

// A new switch needs a row here and a line in UsageText; the parser finds it through FlagKey, and
// ApplyOptionsToStore sets its key. A row can only turn a flag on, so it has no way to undo one
// that a preset or the saved settings turned on.
const FlagOption kFlagOptions[] = {
    {L"-r", L"--recursive", keys::IncludingSubfolders},
    {L"-s", L"--keep-structure", keys::SaveFolderStructure},
    {L"-u", L"--uppercase", keys::FileNameUppercase},
    {L"-o", L"--overwrite", keys::OverwriteExistingFile},
    {nullptr, L"--normalize", keys::Normalize},
    {nullptr, L"--grayscale", keys::GrayScale},
    {nullptr, L"--negative", keys::Negative},
    {nullptr, L"--mirror", keys::Mirror},
    {nullptr, L"--flip", keys::Flip},
    {nullptr, L"--open", keys::NavigateAfterConversion},
    {nullptr, L"--shrink-only", keys::ShrinkOnly},
    {nullptr, L"--keep-dates", keys::KeepFileDates},
    {nullptr, L"--fast-shrink", keys::ShrinkOnLoad},
};

// Null means the option is not a plain switch, and the parser goes on to the remaining options.
const std::wstring* FlagKey(const std::wstring& option) {
  for (const FlagOption& flag : kFlagOptions) {
    if ((flag.shortName && option == flag.shortName) || option == flag.longName) return &flag.key;
  }
  return nullptr;
}

// The option's value: attached as --name=value, or the next argument.
bool TakeValue(const std::vector<std::wstring>& args, size_t& index, const std::optional<std::wstring>& attached,
               std::wstring& value) {
  // An attached value leaves the index alone. It may be empty: "--rename=" gives an empty text and
  // still counts as a value.
  if (attached) {
    value = *attached;
    return true;
  }
  if (index + 1 >= args.size()) return false;
  // Moving the index makes the caller's loop skip the value. The next argument is taken whatever
  // it looks like, so "-n -x" makes "-x" the rename template.
  value = args[++index];
  return true;
}

// Tells the actions that exclude every other action and take no operands. A new preset action
// belongs here as well as in RunPresetAction; left out, it would skip those checks in
// ParseCommandLine.
bool IsPresetAction(CliRequest::Action action) {
  switch (action) {
    case CliRequest::Action::ListPresets:
    case CliRequest::Action::SavePreset:
    case CliRequest::Action::DeletePreset:
    case CliRequest::Action::ExportPresets:
    case CliRequest::Action::ImportPresets:
      return true;
    default:
      return false;
  }
}

}  // namespace

// The position must lie inside the table, as the loops that call this ensure, because the entry is
// used without a check.
std::wstring FormatName(int32_t position) { return GetEngineTables().formats.At(position)->cliName; }

// Stops at the first problem, so after a false result the request holds only what was read up to
// there and should not be used. The request is reset first, and nothing from an earlier parse
// carries over.
bool ParseCommandLine(const std::vector<std::wstring>& args, CliRequest& request, std::wstring& error) {
  request = {};
  std::vector<std::wstring> operands;
  bool optionsEnded = false;
  // The option that chose the action, for a preset action that meets another.
  std::wstring actionOption;
  // Help, version and the format list may replace one another, and the last one wins: "--help
  // --version" prints the version. A preset action goes only with itself: "--list-presets --help"
  // is an error, while a repeated --save-preset is accepted and its last name counts.
  const auto chooseAction = [&](CliRequest::Action action, const std::wstring& option) {
    if (request.action != CliRequest::Action::Convert && request.action != action &&
        (IsPresetAction(action) || IsPresetAction(request.action))) {
      error = L"option " + option + L" cannot go with " + actionOption;
      return false;
    }
    request.action = action;
    actionOption = option;
    return true;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::wstring& arg = args[i];
    // An empty argument and a lone "-" are operands too, as is everything after "--", which allows
    // a folder whose name starts with a dash.
    if (optionsEnded || arg.size() < 2 || arg[0] != L'-') {
      operands.push_back(arg);
      continue;
    }
    if (arg == L"--") {
      optionsEnded = true;
      continue;
    }
    std::wstring option = arg;
    std::optional<std::wstring> attached;
    // The split is at the first "=", so "--rename=a=b" has the value "a=b". Short options are not
    // split: "-f=bmp" stays whole and does not match "-f".
    const size_t equals = arg.find(L'=');
    if (arg.starts_with(L"--") && equals != std::wstring::npos) {
      option = arg.substr(0, equals);
      attached = arg.substr(equals + 1);
    }
    // Captures the loop index by reference, so taking the next argument as the value also moves
    // the loop past it.
    const auto needsValue = [&](std::wstring& value) {
      if (TakeValue(args, i, attached, value)) return true;
      error = L"option " + option + L" needs a value";
      return false;
    };
    std::wstring value;
    if (option == L"-f" || option == L"--format") {
      if (!needsValue(value)) return false;
      // Parsed into a local because the request's field is optional, and an empty one has to go on
      // meaning that the option was not given.
      int32_t format = 0;
      if (!ParseFormat(value, format)) {
        error = L"unknown format '" + value + L"' (see --list-formats)";
        return false;
      }
      request.format = format;
    } else if (option == L"-d" || option == L"--depth") {
      if (!needsValue(value)) return false;
      int32_t bpp = 0;
      if (!ParseDepth(value, bpp)) {
        error = L"bad colour depth '" + value + L"' (keep, 1 to 8 or 24)";
        return false;
      }
      request.bpp = bpp;
    } else if (option == L"-Q" || option == L"--quality") {
      if (!needsValue(value)) return false;
      int32_t quality = 0;
      if (!ParseQuality(value, quality)) {
        error = L"bad quality '" + value + L"' (1 to 100)";
        return false;
      }
      request.quality = quality;
    } else if (option == L"--metadata") {
      if (!needsValue(value)) return false;
      int32_t metadata = 0;
      if (!ParseChoice(value, kMetadataNames, metadata)) {
        error = L"bad metadata choice '" + value + L"' (keep, no-location or none)";
        return false;
      }
      request.metadata = metadata;
    } else if (option == L"--raw") {
      if (!needsValue(value)) return false;
      int32_t raw = 0;
      if (!ParseChoice(value, kRawDevelopNames, raw)) {
        error = L"bad raw choice '" + value + L"' (auto, preview or full)";
        return false;
      }
      request.rawDevelop = raw;
    } else if (option == L"--frames") {
      if (!needsValue(value)) return false;
      int32_t frames = 0;
      if (!ParseChoice(value, kFramesNames, frames)) {
        error = L"bad frames choice '" + value + L"' (first or each)";
        return false;
      }
      request.frames = frames;
    } else if (option == L"-j" || option == L"--jobs") {
      if (!needsValue(value)) return false;
      if (!ParseFilesAtOnce(value, request.filesAtOnce)) {
        error = L"bad number of files at once '" + value + L"' (1 to " + std::to_wstring(kMostFilesAtOnce) + L")";
        return false;
      }
    } else if (option == L"--memory") {
      if (!needsValue(value)) return false;
      if (!ParseMemory(value, request.memoryMegabytes)) {
        error = L"bad memory budget '" + value + L"' (megabytes, 1 or more)";
        return false;
      }
    } else if (option == L"--resize") {
      if (!needsValue(value)) return false;
      ResizeChoice choice;
      if (!ParseGeometry(value, choice)) {
        error = L"bad geometry '" + value + L"' (N%, WxH!, W, Wx, xH, WxH, WxH^ or none, > to only shrink; sizes 1 to " +
                std::to_wstring(kMaxGeometryValue) + L")";
        return false;
      }
      request.resize = choice;
    } else if (IsShapeOption(option)) {
      // ParseShapeOption gets the error text to fill itself, so no message is added here.
      if (!needsValue(value) || !ParseShapeOption(option, value, request.shape, error)) return false;
    } else if (option == L"-n" || option == L"--rename") {
      if (!needsValue(value)) return false;
      request.renameCommand = value;
    } else if (option == L"--preset") {
      if (!needsValue(value)) return false;
      // Each --preset adds one output, in the order given. How many are allowed depends on the
      // action, which may come later on the line, so that is settled after the loop.
      request.presets.push_back(value);
    } else if (option == L"--save-preset" || option == L"--delete-preset") {
      if (!needsValue(value)) return false;
      // Only a name to be saved or deleted is checked for its form; the names of --preset are
      // looked up in the store later.
      if (const std::wstring problem = PresetNameProblem(value); !problem.empty()) {
        error = L"bad preset name '" + value + L"': " + problem;
        return false;
      }
      const bool save = option == L"--save-preset";
      if (!chooseAction(save ? CliRequest::Action::SavePreset : CliRequest::Action::DeletePreset, option)) {
        return false;
      }
      request.presetName = value;
    } else if (option == L"--export-presets" || option == L"--import-presets") {
      if (!needsValue(value)) return false;
      const bool exporting = option == L"--export-presets";
      if (!chooseAction(exporting ? CliRequest::Action::ExportPresets : CliRequest::Action::ImportPresets, option)) {
        return false;
      }
      request.presetFile = value;
    } else if (attached) {
      // The options that take a value are all tested above, so an attached value is wrong from
      // here on: "--quiet=1" ends here. An unknown option with a value, such as "--foo=1", gets
      // this message too.
      error = L"option " + option + L" takes no value";
      return false;
    } else if (const std::wstring* key = FlagKey(option)) {
      request.flagsOn.insert(*key);
    } else if (option == L"--saved") {
      request.useSaved = true;
    } else if (option == L"--save") {
      request.save = true;
    } else if (option == L"-q" || option == L"--quiet") {
      request.quiet = true;
    } else if (option == L"-v" || option == L"--verbose") {
      request.verbose = true;
    } else if (option == L"-h" || option == L"--help") {
      // Choosing help does not end the loop, so a bad option after it is still reported.
      if (!chooseAction(CliRequest::Action::Help, option)) return false;
    } else if (option == L"--version") {
      if (!chooseAction(CliRequest::Action::Version, option)) return false;
    } else if (option == L"--list-formats") {
      if (!chooseAction(CliRequest::Action::ListFormats, option)) return false;
    } else if (option == L"--list-presets") {
      if (!chooseAction(CliRequest::Action::ListPresets, option)) return false;
    } else {
      error = L"unknown option '" + arg + L"' (try --help)";
      return false;
    }
  }
  // Waits until all arguments are read, since the shape options and --resize may come in either
  // order. It applies to every action, so a preset cannot be saved with a combination that a run
  // would refuse.
  if (!CheckShapeAgainstResize(request.shape, request.resize, error)) return false;
  if (IsPresetAction(request.action)) {
    if (!operands.empty()) {
      error = L"option " + actionOption + L" converts nothing and takes no SOURCE or DEST ('" + operands[0] + L"')";
      return false;
    }
    // Saving uses --preset as its starting point and exporting uses it to pick the one preset to
    // write; the other preset actions have no use for it.
    const bool presetFits =
        request.action == CliRequest::Action::SavePreset || request.action == CliRequest::Action::ExportPresets;
    if (!request.presets.empty() && !presetFits) {
      error = L"option --preset cannot go with " + actionOption;
      return false;
    }
    if (request.presets.size() > 1) {
      error = L"a second --preset ('" + request.presets[1] + L"' after '" + request.presets[0] + L"'): " +
              actionOption + L" takes one preset";
      return false;
    }
    return true;
  }
  // Several presets mean several sets of settings, while the program keeps one. Preset actions
  // have returned by now.
  if (request.save && request.presets.size() > 1) {
    error = L"option --save stores one run's settings: it cannot go with a second --preset ('" + request.presets[1] +
            L"')";
    return false;
  }
  // Help, version and the format list need no folders, and any operands given with them are
  // ignored.
  if (request.action != CliRequest::Action::Convert) return true;
  if (operands.empty()) {
    error = L"missing SOURCE folder (try --help)";
    return false;
  }
  if (operands.size() > 2) {
    error = L"too many arguments: '" + operands[2] + L"' (expected SOURCE [DEST])";
    return false;
  }
  request.source = operands[0];
  // With a single operand the destination stays unset, which ApplyToStore takes to mean that the
  // source folder is also the destination.
  if (operands.size() == 2) request.destination = operands[1];
  return true;
}

// A file given as the source stands for the folder it is in: "pics/a.bmp" becomes "pics/" and
// "a.bmp" becomes ".". A folder, an empty path or one that does not exist comes back unchanged.
std::wstring SourceFolderOf(const std::wstring& path) {
  if (path.empty() || !platform::FileExists(path) || platform::IsFolder(path)) return path;
  const size_t separator = path.find_last_of(L"/\\");
  // The separator is kept so that a file in a root gives the root: "/a.bmp" becomes "/", where
  // cutting before the separator would leave an empty path.
  return separator == std::wstring::npos ? L"." : path.substr(0, separator + 1);
}

// Fills in the paths and options of one output. The store must already hold its starting values,
// because ApplyOptionsToStore writes little more than what the command line named.
void ApplyToStore(const CliRequest& request, SettingsStore& store) {
  const std::wstring source = SourceFolderOf(request.source);
  store.SetString(keys::SourcePath, source);
  // Written in both cases, so the value from the saved settings or a preset never decides where
  // the files go.
  store.SetFlag(keys::UseSourceFolder, !request.destination);
  // The window copies the source into DestPath on Convert when the source folder is
  // also the destination; so does the command line.
  store.SetString(keys::DestPath, request.destination.value_or(source));
  ApplyOptionsToStore(request, store);
}

// Holds the part that has nothing to do with folders, so that SavePreset can use it without a
// source. An empty optional leaves the stored value as it is.
void ApplyOptionsToStore(const CliRequest& request, SettingsStore& store) {
  if (request.format) store.SetInteger(keys::Format, *request.format);
  if (request.bpp) store.SetInteger(keys::BPP, *request.bpp);
  if (request.resize) {
    store.SetInteger(keys::ResizeType, request.resize->resizeType);
    // Only the numbers the geometry carries are written, and the others keep their stored values.
    // Shrink-only is turned on here but not off, so one that came from a preset stays on for a
    // geometry without the ">".
    if (request.resize->width) store.SetInteger(keys::Width, *request.resize->width);
    if (request.resize->height) store.SetInteger(keys::Height, *request.resize->height);
    if (request.resize->percentage) store.SetInteger(keys::Percentage, *request.resize->percentage);
    if (request.resize->shrinkOnly) store.SetFlag(keys::ShrinkOnly, true);
  }
  if (request.quality) store.SetInteger(keys::Quality, *request.quality);
  if (request.metadata) store.SetInteger(keys::Metadata, *request.metadata);
  if (request.rawDevelop) store.SetInteger(keys::RawDevelop, *request.rawDevelop);
  if (request.frames) store.SetInteger(keys::Frames, *request.frames);
  if (request.renameCommand) store.SetString(keys::RenameCommand, *request.renameCommand);
  ApplyShapeToStore(request.shape, store);

  for (const std::wstring& key : request.flagsOn) store.SetFlag(key, true);
  // Opening the folder has to be asked for on this command line or come in with --saved. Otherwise
  // the flag is cleared, even when the defaults or a preset had set it.
  const bool open = request.flagsOn.contains(keys::NavigateAfterConversion);
  if (!open && !request.useSaved) store.SetFlag(keys::NavigateAfterConversion, false);
}

// "keep (default), bmp, gif, ..., or the list position 0-14", wrapped below the option.
std::string FormatOptionText() {
  constexpr size_t kLineWidth = 86;
  const std::string indent(24, ' ');  // where the options' texts start
  const FormatTable& table = GetEngineTables().formats;
  // The words are kept apart so that a line breaks only between them; each one carries its own
  // comma.
  std::vector<std::string> words;
  for (int32_t i = 0; i < table.Count(); ++i) {
    words.push_back(platform::ToUtf8(FormatName(i)) + (i == 0 ? " (default)," : ","));
  }
  words.insert(words.end(), {"or", "the", "list", "position", "0-" + std::to_string(table.Count() - 1)});
  std::string text;
  std::string line = "  -f, --format NAME    ";
  for (const std::string& word : words) {
    // The 1 is the space before the word: a line of 80 characters still takes a word of 5, for 86
    // in all, but one of 6 starts a new line.
    if (line.size() + 1 + word.size() > kLineWidth) {
      text += line + "\n";
      // One space short of the full indent, because each word brings its own. The first line is 23
      // characters long for the same reason, so both start their text after 24.
      line = indent.substr(1);
    }
    line += " " + word;
  }
  return text + line + "\n";
}

// Apart from the format list and the shape options, this is fixed text that has to be changed by
// hand along with the parser. The limits are written out as well: a new kHighestQuality or
// kMostFilesAtOnce changes what is accepted, but not the "1 to 100" or "at most 16" shown here.
std::string UsageText() {
  return "usage: quenvar-cli [options] SOURCE [DEST]\n"
         "Converts every picture of the folder SOURCE into DEST (default: SOURCE itself).\n"
         "\n" +
         FormatOptionText() +
         "  -r, --recursive       also convert the subfolders\n"
         "  -s, --keep-structure  recreate the source subfolders below DEST\n"
         "  -n, --rename TEMPLATE rename template, default {name}.{ext}\n"
         "  -u, --uppercase       upper-case the generated names\n"
         "  -o, --overwrite       replace existing output files\n"
         "  -Q, --quality N       quality of lossy outputs such as JPEG, 1 to 100 (default 90)\n"
         "      --metadata WHAT   keep (default), no-location or none of the sources' metadata\n"
         "      --keep-dates      give each output its source's file dates\n"
         "      --raw HOW         camera raws: auto (default: the camera's preview when it is as\n"
         "                        large as the output, else developed), preview or full\n"
         "      --frames WHICH    first (default) or each frame or page of animations and\n"
         "                        documents, for formats that hold one picture; {frame}\n"
         "                        in the rename template numbers each frame's file\n"
         "      --resize GEOMETRY N% percentage, WxH! exact size, W or Wx fixed width,\n"
         "                        xH fixed height, WxH best fit, WxH^ fill the box and\n"
         "                        cut to it, none (default);\n"
         "                        a final > (1920x1080>) only shrinks, as --shrink-only does\n"
         "      --shrink-only     never enlarge a picture\n"
         "      --fast-shrink     decode a JPEG at 1/2, 1/4 or 1/8 of its size when the resize\n"
         "                        leaves at most half; faster, with slightly different pixels\n" +
         std::string(kShapeOptionsHelp) +
         "  -d, --depth N         keep (default), 1 to 8, 24 bits per pixel\n"
         "      --normalize, --grayscale, --negative, --mirror, --flip   effects\n"
         "      --open            open DEST in the file manager when done\n"
         "      --saved           start from the settings the program saved last\n"
         "      --save            store the resulting settings as the program's settings\n"
         "      --preset NAME     start from the preset NAME (on top of --saved); the options\n"
         "                        given override it. Given again, each --preset is one more\n"
         "                        output of the same run, in order: every picture is read\n"
         "                        once and written once per preset (each with the options\n"
         "                        given on top); two that would write the same files are\n"
         "                        refused. A DEST (or a preset's destination) may start\n"
         "                        with {source}: each picture's own folder, as {source}/web\n"
         "      --list-presets    the presets' names, one a line\n"
         "      --save-preset NAME\n"
         "                        store the settings the options give (from the defaults,\n"
         "                        --saved or --preset) as the preset NAME, replacing one of\n"
         "                        that name; converts nothing and takes no SOURCE or DEST\n"
         "      --delete-preset NAME\n"
         "      --export-presets FILE\n"
         "                        write every preset, or the one --preset names, to FILE in\n"
         "                        the registry-export syntax (.reg)\n"
         "      --import-presets FILE\n"
         "                        store the presets of such a file, replacing those of the\n"
         "                        same names\n"
         "  -j, --jobs N          convert N files at once (default: one per core, at most 16)\n"
         "      --memory MB       begin a file only while the files under way are expected to\n"
         "                        need no more than MB megabytes (default: a quarter of the\n"
         "                        memory); one file always converts, however large\n"
         "  -q, --quiet           no progress bar, summary only\n"
         "  -v, --verbose         one line per file\n"
         "      --list-formats, --version, -h, --help\n"
         "\n"
         "Exit status: 0 when no picture failed, 1 when a file could not be read, a\n"
         "picture failed to convert or save, a folder could not be listed (or a preset\n"
         "could not be stored), 2 for a usage error (a missing preset or a refused preset\n"
         "file among them).\n";
}
