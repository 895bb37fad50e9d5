#pragma once
// The metadata blocks a picture carries from its source file to its output files, kept
// as the file held them so that nothing a reader does not understand is lost.
#include <cstdint>
#include <vector>

struct PictureMetadata {
  // EXIF as a TIFF structure: byte-order mark, IFD0 and the directories it links to
  // (Exif, GPS, interoperability, IFD1), with no "Exif\0\0" prefix.
  std::vector<uint8_t> exif;
  // The XMP packet: UTF-8 XML.
  std::vector<uint8_t> xmp;
  // IPTC-IIM records, as Photoshop's resource 0x0404 holds them.
  std::vector<uint8_t> iptc;

  bool Empty() const { return exif.empty() && xmp.empty() && iptc.empty(); }
};

// Which of the blocks above a file format can hold.
struct MetadataKinds {
  bool exif = false;
  bool xmp = false;
  bool iptc = false;
};
