#pragma once
// The pieces a rename template is made of. Each appends its text for one file to the
// name being built and never removes anything from it.
#include <cstdint>
#include <string>

// The values for naming one file.
struct NameContext {
  std::wstring title;            // source name without its extension
  std::wstring sourceExtension;  // without any dot, may be empty
  std::wstring resultExtension;  // output format's extension without dot
  uint16_t loadedBpp;            // bits per pixel of the picture as loaded
  int32_t counter;               // the template's counter for this file
  int32_t requestedBpp;          // chosen colour depth, 0 for "keep"
  uint32_t frame = 1;            // the frame or page the file holds, from 1
  uint32_t frameCount = 1;       // of the files made from one source
};

class NameGenerator {
 public:
  virtual ~NameGenerator() = default;
  virtual void Generate(std::wstring& out, const NameContext& context) const = 0;
};

// Literal text.
class Simple : public NameGenerator {
 public:
  explicit Simple(std::wstring text) : text(std::move(text)) {}
  void Generate(std::wstring& out, const NameContext& context) const override;

  const std::wstring text;
};

class TitleGen : public NameGenerator {
 public:
  void Generate(std::wstring& out, const NameContext& context) const override;
};

class ExtGen : public NameGenerator {  // source extension as spelled on disk
 public:
  void Generate(std::wstring& out, const NameContext& context) const override;
};

class RExtGen : public NameGenerator {  // output format's extension
 public:
  void Generate(std::wstring& out, const NameContext& context) const override;
};

class BppGen : public NameGenerator {  // bits per pixel of the loaded picture
 public:
  void Generate(std::wstring& out, const NameContext& context) const override;
};

class RequestedGen : public NameGenerator {  // requested depth, else the loaded one
 public:
  void Generate(std::wstring& out, const NameContext& context) const override;
};

// The frame or page number, left-padded with "0" to the digits of the frame count, so
// that the files of one source sort in their order.
class FrameGen : public NameGenerator {
 public:
  void Generate(std::wstring& out, const NameContext& context) const override;
};

// The counter, left-padded with "0" to `width` digits; longer numbers are never cut.
class CountGen : public NameGenerator {
 public:
  static constexpr int32_t kMaxWidth = 99;
  explicit CountGen(int32_t width) : width(width) {}
  void Generate(std::wstring& out, const NameContext& context) const override;

  const int32_t width;
};
