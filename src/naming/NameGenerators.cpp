/*
 * Each generator appends its piece to the end of the caller's string, taking it from the context
 * or from its own constant field, and changes no state of its own, so one object serves file after
 * file.
 */
#include "naming/NameGenerators.h"

void Simple::Generate(std::wstring& out, const NameContext&) const { out += text; }

void TitleGen::Generate(std::wstring& out, const NameContext& context) const { out += context.title; }

void ExtGen::Generate(std::wstring& out, const NameContext& context) const {
  out += context.sourceExtension;
}

void RExtGen::Generate(std::wstring& out, const NameContext& context) const {
  out += context.resultExtension;
}

void BppGen::Generate(std::wstring& out, const NameContext& context) const {
  out += std::to_wstring(context.loadedBpp);
}

void RequestedGen::Generate(std::wstring& out, const NameContext& context) const {
  const int32_t bpp = context.requestedBpp != 0 ? context.requestedBpp : context.loadedBpp;
  out += std::to_wstring(bpp);
}

void FrameGen::Generate(std::wstring& out, const NameContext& context) const {
  const std::wstring digits = std::to_wstring(context.frame);
  const size_t width = std::to_wstring(context.frameCount).size();
  // The test keeps the unsigned subtraction from wrapping when the number is already wide enough.
  // Frame 3 of 12 gives "03".
  if (digits.size() < width) out.append(width - digits.size(), L'0');
  out += digits;
}

void CountGen::Generate(std::wstring& out, const NameContext& context) const {
  const std::wstring digits = std::to_wstring(context.counter);
  // With width 2, counter 7 gives "07" and 123 stays "123"; width 0 never pads.
  if (digits.size() < static_cast<size_t>(width)) out.append(width - digits.size(), L'0');
  out += digits;
}
