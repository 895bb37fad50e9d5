/*
 * Copies the stored settings into one plain struct and brings many of the values a hand-edited
 * store could spoil back into range. List positions, sides and the percentage are taken as stored,
 * so code that uses them has to allow for odd values.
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
  options.quality = std::clamp(store.Integers(keys::Quality), kLowestQuality, kHighestQuality);
  options.shrinkOnly = store.Flags(keys::ShrinkOnly);
  // Checked before the cast, so the enum never holds a value outside its choices.
  const int32_t metadata = store.Integers(keys::Metadata);
  options.metadata = metadata >= 0 && metadata < kMetadataChoiceCount ? static_cast<MetadataChoice>(metadata)
                                                                      : kMetadataKeepAll;
  options.keepFileDates = store.Flags(keys::KeepFileDates);
  options.shrinkOnLoad = store.Flags(keys::ShrinkOnLoad);
  // A stored value this program does not write (a hand-edited registry) counts as the
  // default, as the lists' positions do.
  options.maxFileSize = std::max(store.Integers(keys::MaxFileSize), 0);
  // Needs options.quality, already clamped above, as its upper bound: with quality 75, a stored
  // minimum of 90 becomes 75. It also keeps the clamp's bounds in order, which std::clamp
  // requires.
  options.minQuality = std::clamp(store.Integers(keys::MinQuality), kLowestQuality, options.quality);
  options.crop = ParseCrop(store.Strings(keys::CropRatio)).value_or(CropChoice{});
  options.cropAnchor = AnchorFromStore(store.Integers(keys::CropAnchor));
  options.padCanvas = store.Flags(keys::PadCanvas);
  // Unreadable text falls back to the member's initial value, opaque white fill, rather than
  // failing the run.
  options.canvas = ParseCanvasColour(store.Strings(keys::CanvasColour)).value_or(options.canvas);
  const int32_t rotate = store.Integers(keys::Rotate);
  options.rotate = IsQuarterTurn(rotate) ? rotate : 0;
  options.resolution = std::max(store.Integers(keys::Resolution), 0);
  const int32_t raw = store.Integers(keys::RawDevelop);
  options.rawDevelop = raw >= 0 && raw < kRawDevelopChoiceCount ? static_cast<RawDevelop>(raw) : RawDevelop::Auto;
  // Anything but kFramesEach counts as the first frame only.
  options.frames = store.Integers(keys::Frames) == kFramesEach ? kFramesEach : kFramesFirst;
  return options;
}
