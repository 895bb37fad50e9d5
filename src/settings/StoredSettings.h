#pragma once
// The settings the program keeps between starts: every key with its kind and default,
// in the order they are put into the store at start-up.
#include <array>
#include <cstdint>
#include <string>

#include "settings/SettingsStore.h"

// The store is loaded from and saved to HKEY_CURRENT_USER\Software\Tellbrook\Quenvar.
inline const std::wstring kSettingsSubPath = L"Tellbrook\\Quenvar";

// The quality of lossy outputs, 1 to 100; a stored value outside counts as the nearer end.
inline constexpr int32_t kLowestQuality = 1;
inline constexpr int32_t kHighestQuality = 100;
inline constexpr int32_t kDefaultQuality = 90;
// The lowest quality a file-size limit may take a lossy output down to before the
// picture is shrunk instead.
inline constexpr int32_t kDefaultMinQuality = 30;

// What the outputs keep of the sources' metadata, as stored under Metadata; any other
// stored value counts as keeping all.
enum MetadataChoice : int32_t {
  kMetadataKeepAll = 0,
  kMetadataRemoveLocation = 1,
  kMetadataRemoveAll = 2,
};
inline constexpr int32_t kMetadataChoiceCount = 3;

// How camera raws are read, as stored under RawDevelop (the values of RawDevelop in
// imaging/formats/LoadOptions.h); any other stored value counts as automatic.
inline constexpr int32_t kRawDevelopChoiceCount = 3;

// What a format that holds one picture gets of an animation or a document of several
// pages, as stored under Frames; any other stored value counts as the first frame.
enum FramesChoice : int32_t {
  kFramesFirst = 0,  // the first frame or page only
  kFramesEach = 1,   // each frame or page as a file of its own
};
inline constexpr int32_t kFramesChoiceCount = 2;

enum class SettingKind { String, Integer, Flag };

struct StoredSetting {
  const wchar_t* key;
  SettingKind kind;
  const wchar_t* defaultString;  // for SettingKind::String
  int32_t defaultNumber;         // for integers; 0 or 1 for flags
};

extern const std::array<StoredSetting, 42> kStoredSettings;

// The table's entry for `key`; nullptr for a name that is no stored setting.
const StoredSetting* StoredSettingNamed(const std::wstring& key);

// Puts every stored setting into the store with its default, in table order.
void PutDefaults(SettingsStore& store);

// The value names, so that a typo is a compile error rather than a silent new key.
namespace keys {
inline const std::wstring SourcePath = L"SourcePath";
inline const std::wstring DestPath = L"DestPath";
inline const std::wstring RenameCommand = L"RenameCommand";
inline const std::wstring OverwriteExistingFile = L"OverwriteExistingFile";
inline const std::wstring UseSourceFolder = L"UseSourceFolder";
inline const std::wstring IncludingSubfolders = L"IncludingSubfolders";
inline const std::wstring FileNameUppercase = L"FileNameUppercase";
inline const std::wstring GrayScale = L"GrayScale";
inline const std::wstring Normalize = L"Normalize";
inline const std::wstring Negative = L"Negative";
inline const std::wstring Mirror = L"Mirror";
inline const std::wstring Flip = L"Flip";
inline const std::wstring Format = L"Format";
inline const std::wstring BPP = L"BPP";
inline const std::wstring ResizeType = L"ResizeType";
inline const std::wstring Width = L"Width";
inline const std::wstring Height = L"Height";
inline const std::wstring Percentage = L"Percentage";
inline const std::wstring NavigateAfterConversion = L"NavigateAfterConversion";
inline const std::wstring SaveFolderStructure = L"SaveFolderStructure";
inline const std::wstring Quality = L"Quality";
inline const std::wstring ShrinkOnly = L"ShrinkOnly";
inline const std::wstring Metadata = L"Metadata";
inline const std::wstring KeepFileDates = L"KeepFileDates";
// 0 the embedded preview when it covers the output, else developed; 1 the preview; 2 developed
inline const std::wstring RawDevelop = L"RawDevelop";
// The shape of each output: a file-size limit in KB (0 = none) and the lowest quality it
// may use; a crop ("W:H" shape or "WxH+X+Y" region, "" = none) placed by an anchor (0
// centre, 1 to 8 the edges and corners clockwise from north); a canvas of the resize box
// in a colour ("#RRGGBB" or "none" for transparent); a quarter turn (0, 90, 180, 270); a
// resolution in dpi (0 keeps the source's).
inline const std::wstring MaxFileSize = L"MaxFileSize";
inline const std::wstring MinQuality = L"MinQuality";
inline const std::wstring CropRatio = L"CropRatio";
inline const std::wstring CropAnchor = L"CropAnchor";
inline const std::wstring PadCanvas = L"PadCanvas";
inline const std::wstring CanvasColour = L"CanvasColour";
inline const std::wstring Rotate = L"Rotate";
inline const std::wstring Resolution = L"Resolution";
// The preset the window's drop-down showed last ("" for none), so that of several
// presets that hold the same values the chosen one comes back.
inline const std::wstring ChosenPreset = L"ChosenPreset";
// The presets ticked in the window's "Also write:" list, each name ended by a "\" (which no
// preset name holds): each is written in the same run as the panels' settings.
inline const std::wstring AlsoWrite = L"AlsoWrite";
// JPEGs resized to half their size or less decode at a reduced scale.
inline const std::wstring ShrinkOnLoad = L"ShrinkOnLoad";
inline const std::wstring Frames = L"Frames";
// Panel0 to Panel4: the option panel of that position is collapsed.
std::wstring Panel(int index);
}  // namespace keys
