/*
 * Copies the settings out of the store one key at a time into a plain value. List positions and
 * sizes are taken over unchecked, so code that looks them up has to cope with values outside its
 * tables; only quality and metadata are brought into range here.
 */
#include "engine/ConversionOptions.h"

#include <algorithm>

ConversionOptions ConversionOptions::FromStore(SettingsStore& store) {
  ConversionOptions options;
  options.format = store.Integers(keys::Format);
  options.bpp = store.Integers(keys::BPP);
  options.resizeType = store.Integers(keys::ResizeType);
  options.width = store.Integers(keys::Width);
  options.height = store.Integers(keys::Height);
  options.percentage = store.Integers(keys::Percentage);
  options.destPath = store.Strings(keys::DestPath);
  options.saveFolderStructure = store.Flags(keys::SaveFolderStructure);
  options.fileNameUppercase = store.Flags(keys::FileNameUppercase);
  options.overwriteExistingFile = store.Flags(keys::OverwriteExistingFile);
  options.normalize = store.Flags(keys::Normalize);
  options.grayScale = store.Flags(keys::GrayScale);
  options.negative = store.Flags(keys::Negative);
  options.mirror = store.Flags(keys::Mirror);
  options.flip = store.Flags(keys::Flip);
  // A stored quality beyond either end becomes the nearest limit.
  options.quality = std::clamp(store.Integers(keys::Quality), kLowestQuality, kHighestQuality);
  options.shrinkOnly = store.Flags(keys::ShrinkOnly);
  const int32_t metadata = store.Integers(keys::Metadata);
  // Checked before the cast, so no number without a matching choice becomes a MetadataChoice; -1,
  // for example, keeps all metadata.
  options.metadata = metadata >= 0 && metadata < kMetadataChoiceCount ? static_cast<MetadataChoice>(metadata)
                                                                      : kMetadataKeepAll;
  options.keepFileDates = store.Flags(keys::KeepFileDates);
  return options;
}
