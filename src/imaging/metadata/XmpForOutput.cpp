/*
 * Rewrites an XMP packet as text in one forward pass, without building a tree. Rules first
 * collects the packet's namespace prefixes and then tells for a name whether it is kept, removed
 * or set. Rewriter scans the markup, asks Rules about element and attribute names, and copies,
 * drops or replaces accordingly. Markup it cannot follow gives no value instead of partial text,
 * and XmpReadable uses the same pass as its test.
 */
#include "imaging/metadata/XmpForOutput.h"

#include <algorithm>
#include <map>

namespace imaging {
namespace {

constexpr std::string_view kExifNamespace = "http://ns.adobe.com/exif/1.0/";
constexpr std::string_view kTiffNamespace = "http://ns.adobe.com/tiff/1.0/";
constexpr std::string_view kXmpNamespace = "http://ns.adobe.com/xap/1.0/";

enum class Change { kKeep, kRemove, kSet };

// A default Rule keeps the property, which is the answer for every name that no rule covers.
struct Rule {
  Change change = Change::kKeep;
  std::string value;  // for kSet
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
// The slash ends a name too, so a self-closing tag with no space before its slash still yields the
// bare name.
bool EndsName(char c) { return IsSpace(c) || c == '>' || c == '/' || c == '='; }

// What becomes of one property of the written picture.
class Rules {
 public:
  Rules(std::string_view packet, const WrittenPicture& picture, bool keepLocation)
      : picture_(picture), keepLocation_(keepLocation) {
    CollectPrefixes(packet);
  }

  // A name without a prefix is kept. For the others the location test comes first and works even
  // when the prefix is not declared; the remaining rules need the namespace behind the prefix.
  // Names under xmlns are exempt from the location test, since removing a declaration would leave
  // its prefix unbound.
  Rule For(std::string_view qualifiedName) const {
    const size_t colon = qualifiedName.find(':');
    if (colon == std::string_view::npos) return {};
    const std::string_view prefix = qualifiedName.substr(0, colon);
    const std::string_view name = qualifiedName.substr(colon + 1);
    // Cameras, phones and drones each have namespaces of their own for where the picture
    // was taken, so the place goes by the property's name, whatever its namespace.
    if (!keepLocation_ && prefix != "xmlns" && IsLocation(name)) return Rule{Change::kRemove, {}};
    const auto space = prefixes_.find(prefix);
    if (space == prefixes_.end()) return {};
    return For(space->second, name);
  }

 private:
  Rule For(std::string_view space, std::string_view name) const {
    const auto number = [](auto value) { return Rule{Change::kSet, std::to_string(value)}; };
    if (space == kTiffNamespace) {
      if (name == "Orientation") return number(picture_.orientation);
      // The resolution is written as a fraction, 300 as 300/1, and the unit is set to 2, inches,
      // to agree with it.
      if (name == "XResolution") return Rule{Change::kSet, std::to_string(picture_.xDpi) + "/1"};
      if (name == "YResolution") return Rule{Change::kSet, std::to_string(picture_.yDpi) + "/1"};
      if (name == "ResolutionUnit") return Rule{Change::kSet, "2"};
    }
    if (space == kExifNamespace) {
      if (name == "PixelXDimension") return number(picture_.width);
      if (name == "PixelYDimension") return number(picture_.height);
    }
    // Thumbnails show the source picture.
    if (space == kXmpNamespace && name == "Thumbnails") return Rule{Change::kRemove, {}};
    return {};
  }

  // GPS fields (exif:GPSLatitude, drone-dji:GpsLongitude, camera:GPSXYAccuracy), the
  // coordinates and heights of a position (drone-dji:AbsoluteAltitude), the IPTC
  // location structures and the parts of an address (photoshop:City, State, Country,
  // Iptc4xmpCore:Location, CountryCode, Sublocation, xmpDM:shotLocation). Writers differ
  // in case.
  static bool IsLocation(std::string_view name) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    const std::string_view n = lower;
    // Starts and ends catch whole families of names, while the short words further down must match
    // completely: LocationShown goes, but a name like StateOfEdit stays.
    for (const std::string_view start : {"gps", "location", "country"}) {
      if (n.starts_with(start)) return true;
    }
    for (const std::string_view end : {"latitude", "longitude", "altitude"}) {
      if (n.ends_with(end)) return true;
    }
    // Not exif:SubjectLocation, which is a point of the picture.
    for (const std::string_view whole :
         {"city", "state", "provincestate", "worldregion", "sublocation", "shotlocation"}) {
      if (n == whole) return true;
    }
    return false;
  }

  // Prefixes are taken from every declaration in the packet; XMP writers bind each prefix
  // once.
  void CollectPrefixes(std::string_view packet) {
    constexpr std::string_view kDeclaration = "xmlns:";
    // Restarting one character past the last hit lets the loop move on from a declaration it skips
    // as malformed.
    for (size_t at = packet.find(kDeclaration); at != std::string_view::npos; at = packet.find(kDeclaration, at + 1)) {
      size_t end = at + kDeclaration.size();
      while (end < packet.size() && !EndsName(packet[end])) ++end;
      const std::string prefix(packet.substr(at + kDeclaration.size(), end - at - kDeclaration.size()));
      while (end < packet.size() && (IsSpace(packet[end]) || packet[end] == '=')) ++end;
      if (end >= packet.size() || (packet[end] != '"' && packet[end] != '\'')) continue;
      // The value ends at the same kind of quote that opened it.
      const size_t close = packet.find(packet[end], end + 1);
      if (close == std::string_view::npos) continue;
      // emplace keeps the first binding if a prefix is declared again.
      prefixes_.emplace(prefix, std::string(packet.substr(end + 1, close - end - 1)));
    }
  }

  // Held by reference, so the picture must outlive this object.
  const WrittenPicture& picture_;
  bool keepLocation_;
  // std::less<> lets find take a string_view without building a string.
  std::map<std::string, std::string, std::less<>> prefixes_;
};

// One pass over the markup that copies it, leaving out removed elements and attributes
// and replacing the values of those that are set.
class Rewriter {
 public:
  Rewriter(std::string_view packet, const Rules& rules) : in_(packet), rules_(rules) {}

  std::optional<std::string> Run() {
    while (at_ < in_.size()) {
      const size_t open = in_.find('<', at_);
      Copy(in_.substr(at_, (open == std::string_view::npos ? in_.size() : open) - at_));
      if (open == std::string_view::npos) break;
      at_ = open;
      if (!Markup()) return std::nullopt;
    }
    // Elements still open at the end mean that the packet is incomplete.
    if (depth_ != 0) return std::nullopt;
    return std::move(out_);
  }

 private:
  // Text and markup go out unless inside an element being removed or replaced.
  void Copy(std::string_view text) {
    if (skipDepth_ == 0) out_.append(text);
  }

  bool SkipTo(std::string_view end) {
    const size_t found = in_.find(end, at_);
    // An unclosed comment, CDATA section or instruction fails the whole packet.
    if (found == std::string_view::npos) return false;
    Copy(in_.substr(at_, found + end.size() - at_));
    at_ = found + end.size();
    return true;
  }

  bool Markup() {
    const std::string_view rest = in_.substr(at_);
    // Comments and CDATA sections have to be tested before the general declaration, which begins
    // with the same two characters and would end at the first closing bracket inside them.
    if (rest.starts_with("<!--")) return SkipTo("-->");
    if (rest.starts_with("<![CDATA[")) return SkipTo("]]>");
    if (rest.starts_with("<?")) return SkipTo("?>");
    if (rest.starts_with("<!")) return SkipTo(">");
    if (rest.starts_with("</")) return EndTag();
    return StartTag();
  }

  size_t NameEnd(size_t from) const {
    while (from < in_.size() && !EndsName(in_[from])) ++from;
    return from;
  }

  bool EndTag() {
    const size_t close = in_.find('>', at_);
    // Levels are counted and names are not compared; an end tag with nothing open fails the
    // packet.
    if (close == std::string_view::npos || depth_ == 0) return false;
    --depth_;
    // Reaching 0 means that the element which began the skip is closing. Its end tag goes out when
    // only the content was replaced, and is dropped with the rest when the element was removed.
    if (skipDepth_ > 0 && --skipDepth_ == 0) {
      if (replacing_) out_.append(in_.substr(at_, close + 1 - at_));
      replacing_ = false;
    } else {
      Copy(in_.substr(at_, close + 1 - at_));
    }
    at_ = close + 1;
    return true;
  }

  bool StartTag() {
    const size_t nameEnd = NameEnd(at_ + 1);
    const std::string_view name = in_.substr(at_ + 1, nameEnd - at_ - 1);
    if (name.empty()) return false;
    // Nothing inside a skipped element is written, so no rule is looked up there, but its markup
    // must still parse.
    const Rule rule = skipDepth_ > 0 ? Rule{} : rules_.For(name);
    std::string tag = "<" + std::string(name);
    size_t at = nameEnd;
    bool selfClosing = false;
    for (;;) {
      // Taken before the white space, so that a removed attribute takes the space in front of it
      // along.
      const size_t attributeStart = at;
      while (at < in_.size() && IsSpace(in_[at])) ++at;
      if (at >= in_.size()) return false;
      if (in_[at] == '>') break;
      if (in_.substr(at).starts_with("/>")) {
        selfClosing = true;
        // Leaves `at` on the closing bracket, as the plain case does; the code after the loop
        // counts on that.
        ++at;
        break;
      }
      const size_t attributeNameEnd = NameEnd(at);
      const std::string_view attribute = in_.substr(at, attributeNameEnd - at);
      at = attributeNameEnd;
      while (at < in_.size() && IsSpace(in_[at])) ++at;
      // An attribute without a value fails the packet, and so does a stray slash or equals sign,
      // which shows up as an empty name.
      if (attribute.empty() || at >= in_.size() || in_[at] != '=') return false;
      ++at;
      while (at < in_.size() && IsSpace(in_[at])) ++at;
      if (at >= in_.size() || (in_[at] != '"' && in_[at] != '\'')) return false;
      const size_t close = in_.find(in_[at], at + 1);
      if (close == std::string_view::npos) return false;
      at = close + 1;
      const Rule attributeRule = skipDepth_ > 0 ? Rule{} : rules_.For(attribute);
      if (attributeRule.change == Change::kRemove) continue;
      if (attributeRule.change == Change::kSet) {
        // Keeps the original white space. The pointer difference is the name's position in the
        // packet, as both views share one buffer. The new value is a plain number or fraction and
        // needs no escaping.
        tag.append(in_.substr(attributeStart, attribute.data() - in_.data() - attributeStart));
        tag.append(attribute).append("=\"").append(attributeRule.value).append("\"");
      } else {
        tag.append(in_.substr(attributeStart, at - attributeStart));
      }
    }
    tag.append(in_.substr(at - (selfClosing ? 1 : 0), selfClosing ? 2 : 1));
    at_ = at + 1;
    // A removed self-closing element is finished here; any other is skipped up to its end tag.
    // Setting the skip to 1 outright is enough, because a removal can only come up outside a skip.
    if (rule.change == Change::kRemove) {
      if (!selfClosing) {
        ++depth_;
        skipDepth_ = 1;
      }
      return true;
    }
    Copy(tag);
    if (selfClosing) return true;
    ++depth_;
    if (skipDepth_ > 0) {
      ++skipDepth_;
    } else if (rule.change == Change::kSet) {
      // The new value goes out at once and the old content is skipped: an Orientation holding 6
      // comes out holding 1 when the rows were turned upright.
      out_.append(rule.value);
      skipDepth_ = 1;
      replacing_ = true;
    }
    return true;
  }

  std::string_view in_;
  const Rules& rules_;
  std::string out_;
  size_t at_ = 0;
  // Open elements, the skipped ones included.
  size_t depth_ = 0;
  size_t skipDepth_ = 0;  // inside an element left out (or whose content is replaced)
  // Set when the start tag of the skipped element was written, so that EndTag writes the matching
  // end.
  bool replacing_ = false;
};

}  // namespace

std::optional<std::string> XmpForOutput(std::string_view packet, const WrittenPicture& picture, bool keepLocation) {
  const Rules rules(packet, picture, keepLocation);
  return Rewriter(packet, rules).Run();
}

// Only success counts here, so a default picture will do and the rewritten text is thrown away.
bool XmpReadable(std::string_view packet) { return XmpForOutput(packet, WrittenPicture{}, true).has_value(); }

}  // namespace imaging
