#pragma once
// A rename template such as "{name}_{##}.{ext}", parsed once per conversion run into
// a list of name generators, and asked for one output file name per source file.
// Every string is a valid template: unknown tokens become their own text, an unclosed
// token becomes literal text without its "{", a stray "}" is literal.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "naming/NameGenerators.h"

class NameTemplate {
 public:
  // An empty template means the default "{name}.{ext}".
  static inline const std::wstring kDefault = L"{name}.{ext}";

  explicit NameTemplate(const std::wstring& templateText);

  // The name for one source file. An empty `resultExtension` ("keep the format")
  // falls back to `sourceExtension`. Each call uses up one counter value. Nothing is
  // trimmed or checked: the caller deals with names a file system refuses.
  std::wstring MakeName(const std::wstring& title, const std::wstring& sourceExtension,
                        const std::wstring& resultExtension, uint16_t loadedBpp,
                        int32_t requestedBpp);

  // The names of the files made from the frames or pages of one source, frames 1 to
  // `frameCount` in order, which all use up the same single counter value. A template
  // without {frame} would give them all one name: its frame number then goes after a
  // "-" before the name's last ".", or at the end when there is none.
  std::vector<std::wstring> MakeFrameNames(const std::wstring& title, const std::wstring& sourceExtension,
                                           const std::wstring& resultExtension, uint16_t loadedBpp,
                                           int32_t requestedBpp, uint32_t frameCount);

  const std::wstring& Text() const { return text_; }
  int32_t Counter() const { return counter_; }

 private:
  void AddLiteral(const std::wstring& text);
  void AddToken(const std::wstring& token);
  std::wstring Compose(const NameContext& context) const;
  void Advance();

  std::wstring text_;
  int32_t counter_ = 0;
  bool hasFrameToken_ = false;
  std::vector<std::unique_ptr<NameGenerator>> pieces_;
};

// Upper-cases the ASCII letters a-z only; every other character, accented letters
// included, stays as it is.
std::wstring ApplyUppercase(const std::wstring& name);
