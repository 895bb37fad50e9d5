#include "engine/FormatTable.h"

#include <algorithm>

uint32_t FormatEntry::OutputType(uint32_t loadedType) const {
  return typeCode == kImageNone ? loadedType : typeCode;
}

std::wstring FormatEntry::ResultExtension() const {
  std::wstring result = extension;
  result.erase(std::remove(result.begin(), result.end(), L'.'), result.end());
  return result;
}

// The list order is not the order of the type numbers, and the last filter separates
// its patterns with a comma.
FormatTable::FormatTable()
    : entries_{
          {kImageNone, L"Remain original format", L"", L""},
          {kImageBmp, L"BMP files", L".bmp", L"*.bmp"},
          {kImageGif, L"GIF files", L".gif", L"*.gif"},
          {kImageJpg, L"JPG files", L".jpg", L"*.jpg;*.jpeg"},
          {kImagePng, L"PNG files", L".png", L"*.png"},
          {kImageIco, L"ICO CUR files", L".ico", L"*.ico;*.cur"},
          {kImageTif, L"TIF files", L".tif", L"*.tif;*.tiff"},
          {kImageTga, L"TGA files", L".tga", L"*.tga"},
          {kImagePcx, L"PCX files", L".pcx", L"*.pcx"},
          {kImageJpc, L"JPC files", L".j2c", L"*.j2c;*.jpc"},
          {kImagePgx, L"PGX files", L".pgx", L"*.pgx"},
          {kImagePnm, L"PNM files", L".pnm", L"*.pnm;*.pgm;*.ppm"},
          {kImageWbmp, L"WBMP files", L".wbmp", L"*.wbmp"},
          {kImageJp2, L"JP2 files", L".jp2", L"*.j2k;*.jp2"},
          {kImageWmf, L"WMF EMF files", L".wmf", L"*.wmf,*.emf"},
      } {}

const FormatEntry* FormatTable::At(int32_t index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return &entries_[static_cast<size_t>(index)];
}
