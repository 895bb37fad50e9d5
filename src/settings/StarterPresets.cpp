#include "settings/StarterPresets.h"

#include <functional>

#include "settings/StoredSettings.h"

namespace {

// Positions in the window's format list and the resize type list, as stored under
// Format and ResizeType.
constexpr int32_t kFormatJpeg = 3;
constexpr int32_t kFormatAvif = 16;
constexpr int32_t kFormatJpegXl = 17;
constexpr int32_t kResizeNone = 0;
constexpr int32_t kResizeBestFit = 5;

// The settings a starter preset leaves as the user has them, unless its recipe sets one.
const std::wstring* const kLeftToTheUser[] = {
    &keys::DestPath,         &keys::UseSourceFolder,       &keys::SaveFolderStructure,
    &keys::IncludingSubfolders, &keys::NavigateAfterConversion, &keys::RenameCommand,
    &keys::FileNameUppercase,   &keys::OverwriteExistingFile,
};

// The defaults changed by `recipe`, less what is left to the user and the recipe leaves
// at its default.
PresetValues Recipe(const std::function<void(SettingsStore&)>& recipe) {
  SettingsStore store;
  PutDefaults(store);
  const PresetValues defaults = PresetValuesOf(store);
  recipe(store);
  PresetValues values = PresetValuesOf(store);
  for (const std::wstring* key : kLeftToTheUser) {
    if (values.at(*key) == defaults.at(*key)) values.erase(*key);
  }
  return values;
}

// The web's and email's sizes: JPEG sources of camera size decode at a reduced scale too.
void BestFitShrinking(SettingsStore& store, int32_t side) {
  store.SetInteger(keys::ResizeType, kResizeBestFit);
  store.SetInteger(keys::Width, side);
  store.SetInteger(keys::Height, side);
  store.SetFlag(keys::ShrinkOnly, true);
  store.SetFlag(keys::ShrinkOnLoad, true);
}

}  // namespace

std::vector<std::pair<std::wstring, PresetValues>> StarterPresets() {
  return {
      {L"Web - AVIF 1920", Recipe([](SettingsStore& store) {
         store.SetInteger(keys::Format, kFormatAvif);
         store.SetInteger(keys::Quality, 60);
         BestFitShrinking(store, 1920);
         store.SetInteger(keys::Metadata, kMetadataRemoveLocation);
       })},
      {L"Email - JPEG under 1 MB", Recipe([](SettingsStore& store) {
         store.SetInteger(keys::Format, kFormatJpeg);
         store.SetInteger(keys::Quality, 85);
         BestFitShrinking(store, 2048);
         store.SetInteger(keys::MaxFileSize, 1024);
         store.SetInteger(keys::Metadata, kMetadataRemoveLocation);
         // Beside its JPEG source, or a JPEG of another output of the same run, an
         // email copy keeps a name of its own.
         store.SetString(keys::RenameCommand, L"{name}-email.{ext}");
       })},
      // Quality 100 is lossless JPEG XL; a JPEG source goes as its own compressed data.
      {L"Archive - JPEG XL lossless", Recipe([](SettingsStore& store) {
         store.SetInteger(keys::Format, kFormatJpegXl);
         store.SetInteger(keys::Quality, 100);
         store.SetInteger(keys::ResizeType, kResizeNone);
         store.SetInteger(keys::Metadata, kMetadataKeepAll);
         store.SetFlag(keys::KeepFileDates, true);
       })},
      // For the HEIC photos of a phone.
      {L"Phone photos to JPEG", Recipe([](SettingsStore& store) {
         store.SetInteger(keys::Format, kFormatJpeg);
         store.SetInteger(keys::Quality, 90);
         store.SetInteger(keys::Metadata, kMetadataKeepAll);
         store.SetFlag(keys::KeepFileDates, true);
       })},
  };
}
