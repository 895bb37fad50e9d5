#pragma once
// The stored settings that shape the conversion of each file, read together from one
// snapshot of the store so that a run writes every file the same way even while the
// window changes the store.
#include <cstdint>
#include <string>

#include "engine/OutputShape.h"
#include "imaging/formats/LoadOptions.h"
#include "settings/SettingsStore.h"
#include "settings/StoredSettings.h"

struct ConversionOptions {
  // List positions. One outside its table (possible only in a hand-edited registry)
  // counts as 0, the entry the window's lists show for it.
  int32_t format = 0;      // FormatTable
  int32_t bpp = 0;         // ColourDepthTable
  int32_t resizeType = 0;  // ResizerTable
  int32_t width = 100;
  int32_t height = 100;
  int32_t percentage = 100;
  std::wstring destPath;  // as stored
  bool saveFolderStructure = false;
  bool fileNameUppercase = false;
  bool overwriteExistingFile = false;
  bool normalize = false;
  bool grayScale = false;
  bool negative = false;
  bool mirror = false;
  bool flip = false;
  int32_t quality = kDefaultQuality;  // of lossy outputs, always 1..100
  bool shrinkOnly = false;            // a resize never enlarges
  MetadataChoice metadata = kMetadataKeepAll;
  bool keepFileDates = false;  // outputs get their sources' file times
  // JPEGs resized to at most half decode at a reduced scale (pixels differ slightly)
  bool shrinkOnLoad = false;
  FramesChoice frames = kFramesFirst;  // for formats that hold one picture
  // The shape of each output; every value here at its default changes nothing.
  int32_t maxFileSize = 0;                 // KB; 0: no limit
  int32_t minQuality = kDefaultMinQuality;  // the lowest a size limit may take, at most `quality`
  CropChoice crop;
  imaging::Anchor cropAnchor = imaging::Anchor::Centre;  // places the crop and the fill's cut
  bool padCanvas = false;                  // the resized picture on a canvas of the resize box
  CanvasFill canvas{false, RgbQuad{255, 255, 255, 0}};
  int32_t rotate = 0;      // 0, 90, 180 or 270 degrees clockwise
  int32_t resolution = 0;  // dpi; 0 keeps the source's

  // Whether any shape setting changes the pixels (the resolution changes none).
  bool ShapesPixels() const { return maxFileSize > 0 || crop.kind != CropChoice::Kind::None || padCanvas || rotate != 0; }
  RawDevelop rawDevelop = RawDevelop::Auto;  // how camera raws are read

  static ConversionOptions FromStore(SettingsStore& store);
};
