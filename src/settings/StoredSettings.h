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

// What the outputs keep of the sources' metadata, as stored under Metadata; any other
// stored value counts as keeping all.
enum MetadataChoice : int32_t {
  kMetadataKeepAll = 0,
  kMetadataRemoveLocation = 1,
  kMetadataRemoveAll = 2,
};
inline constexpr int32_t kMetadataChoiceCount = 3;

enum class SettingKind { String, Integer, Flag };

struct StoredSetting {
  const wchar_t* key;
  SettingKind kind;
  const wchar_t* defaultString;  // for SettingKind::String
  int32_t defaultNumber;         // for integers; 0 or 1 for flags
};

extern const std::array<StoredSetting, 29> kStoredSettings;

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
// Panel0 to Panel4: the option panel of that position is collapsed.
std::wstring Panel(int index);
}  // namespace keys
