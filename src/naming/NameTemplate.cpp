/*
 * Parses a rename template once into an ordered list of generators, then builds each name by
 * running that list over a fresh context. The constructor cuts the text at braces and hands the
 * parts to AddLiteral and AddToken. MakeName and MakeFrameNames share Compose, and both step the
 * counter after composing, so names depend on the order of calls.
 */
#include "naming/NameTemplate.h"

#include <algorithm>

// `text_` keeps the text as given, so Text() returns "" for an empty template although the pieces
// come from kDefault.
NameTemplate::NameTemplate(const std::wstring& templateText) : text_(templateText) {
  const std::wstring& source = templateText.empty() ? kDefault : templateText;
  std::wstring buffer;
  bool insideToken = false;
  for (wchar_t c : source) {
    // Only a "{" outside a token opens one; inside, it is an ordinary character, so "{a{b}" holds
    // the single token "a{b".
    if (!insideToken && c == L'{') {
      AddLiteral(buffer);
      buffer.clear();
      insideToken = true;
    } else if (insideToken && c == L'}') {
      AddToken(buffer);
      buffer.clear();
      insideToken = false;
    } else {
      buffer += c;
    }
  }
  AddLiteral(buffer);  // also what is left of an unclosed token
}

void NameTemplate::AddLiteral(const std::wstring& text) {
  if (!text.empty()) pieces_.push_back(std::make_unique<Simple>(text));
}

void NameTemplate::AddToken(const std::wstring& token) {
  if (token == L"title" || token == L"name") {
    pieces_.push_back(std::make_unique<TitleGen>());
  } else if (token == L"oext") {
    pieces_.push_back(std::make_unique<ExtGen>());
  } else if (token == L"ext") {
    pieces_.push_back(std::make_unique<RExtGen>());
  } else if (token == L"bpp") {
    pieces_.push_back(std::make_unique<BppGen>());
  } else if (token == L"rbpp") {
    pieces_.push_back(std::make_unique<RequestedGen>());
  } else if (token == L"frame") {
    pieces_.push_back(std::make_unique<FrameGen>());
    // Tells MakeFrameNames that the template itself keeps the frames' names apart.
    hasFrameToken_ = true;
  } else if (std::all_of(token.begin(), token.end(), [](wchar_t c) { return c == L'#'; })) {
    // "{}" arrives here too, since all_of is true for an empty range: its width is 0 and the
    // counter appears unpadded.
    const size_t width = std::min<size_t>(token.size(), CountGen::kMaxWidth);
    pieces_.push_back(std::make_unique<CountGen>(static_cast<int32_t>(width)));
  } else {
    // Token names match by exact case, so "{Name}" comes out as the text "Name".
    AddLiteral(token);
  }
}

std::wstring NameTemplate::MakeName(const std::wstring& title, const std::wstring& sourceExtension,
                                    const std::wstring& resultExtension, uint16_t loadedBpp,
                                    int32_t requestedBpp) {
  const NameContext context{title,     sourceExtension, resultExtension.empty() ? sourceExtension : resultExtension,
                            loadedBpp, counter_,        requestedBpp};
  std::wstring name = Compose(context);
  // Stepped only after composing, so the first file gets counter 0.
  Advance();
  return name;
}

std::vector<std::wstring> NameTemplate::MakeFrameNames(const std::wstring& title, const std::wstring& sourceExtension,
                                                       const std::wstring& resultExtension, uint16_t loadedBpp,
                                                       int32_t requestedBpp, uint32_t frameCount) {
  NameContext context{title,     sourceExtension, resultExtension.empty() ? sourceExtension : resultExtension,
                      loadedBpp, counter_,        requestedBpp};
  context.frameCount = frameCount;
  std::vector<std::wstring> names;
  for (context.frame = 1; context.frame <= frameCount; ++context.frame) {
    std::wstring name = Compose(context);
    if (!hasFrameToken_) {
      std::wstring number = L"-";
      FrameGen().Generate(number, context);
      // The last dot is sought in the composed name, whichever piece it came from: "photo.jpg" as
      // frame 3 of 12 becomes "photo-03.jpg".
      const size_t dot = name.rfind(L'.');
      name.insert(dot == std::wstring::npos ? name.size() : dot, number);
    }
    names.push_back(std::move(name));
  }
  // Outside the loop, so all frames share one counter value; a frame count of 0 returns no names
  // but still uses one up.
  Advance();
  return names;
}

std::wstring NameTemplate::Compose(const NameContext& context) const {
  std::wstring name;
  for (const auto& piece : pieces_) piece->Generate(name, context);
  return name;
}

// The counter wraps instead of overflowing; no run names two thousand million files.
void NameTemplate::Advance() { counter_ = static_cast<int32_t>(static_cast<uint32_t>(counter_) + 1u); }

std::wstring ApplyUppercase(const std::wstring& name) {
  std::wstring result = name;
  for (wchar_t& c : result) {
    // The explicit range keeps the result independent of the locale, and the length never changes.
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  }
  return result;
}
