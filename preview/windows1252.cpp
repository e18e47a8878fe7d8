#include "preview/windows1252.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "preview/utf8.h"

namespace rmf::preview {
namespace {

// Indexed by byte minus 0x80, and searched backwards for the other direction, so the order of
// entries matters to both.
constexpr char16_t kBlock80To9F[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The position in the table gives the byte: 0x2122 stands at index 25, so it becomes 0x99. U+0080
// is not in the table and has no byte.
std::optional<char> Windows1252Byte(char32_t codePoint) {
  if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) return static_cast<char>(codePoint);
  const auto* found = std::find(std::begin(kBlock80To9F), std::end(kBlock80To9F), codePoint);
  if (found == std::end(kBlock80To9F)) return std::nullopt;
  return static_cast<char>(0x80 + (found - std::begin(kBlock80To9F)));
}

bool IsControl(char32_t codePoint) { return codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0); }

// Most names are ASCII, which every conversion here keeps as it is: a plain scan of the bytes
// spares them the character-by-character decoding (which made a plugin list of a few hundred
// names cost tens of milliseconds in the sanitized build).
bool IsAscii(std::string_view text) {
  for (const char c : text)
    if (static_cast<std::uint8_t>(c) >= 0x80) return false;
  return true;
}

bool IsPrintableAscii(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte < 0x20 || byte >= 0x7F) return false;
  }
  return true;
}

}  // namespace

std::string Windows1252ToUtf8(std::string_view text) {
  if (IsAscii(text)) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    AppendUtf8(out, byte >= 0x80 && byte < 0xA0 ? kBlock80To9F[byte - 0x80] : char32_t{byte});
  }
  return out;
}

std::optional<std::string> Utf8ToWindows1252(std::string_view utf8, std::optional<char> replacement) {
  if (IsAscii(utf8)) return std::string(utf8);
  std::string out;
  out.reserve(utf8.size());
  for (Utf8Reader reader{utf8}; !reader.Done();) {
    const std::optional<char32_t> codePoint = reader.Next();
    const std::optional<char> byte = codePoint ? Windows1252Byte(*codePoint) : std::nullopt;
    if (!byte && !replacement) return std::nullopt;
    out += byte ? *byte : *replacement;
  }
  return out;
}

char FoldWindows1252Case(char byte) {
  const auto value = static_cast<std::uint8_t>(byte);
  // 0xD7 plus 0x20 would be 0xF7, the division sign, and the two signs would then compare equal.
  if ((value >= 'A' && value <= 'Z') || (value >= 0xC0 && value <= 0xDE && value != 0xD7))
    return static_cast<char>(value + 0x20);
  // In this block a small letter lies 0x10 above its capital (0x8A to 0x9A), except that the
  // partner of 0x9F is 0xFF.
  switch (value) {
    case 0x8A:  // S with caron
    case 0x8C:  // OE
    case 0x8E:  // Z with caron
      return static_cast<char>(value + 0x10);
    case 0x9F:  // Y with diaeresis
      return static_cast<char>(0xFF);
    default:
      return byte;
  }
}

bool EqualIgnoringWindows1252Case(std::string_view a, std::string_view b) {
  // The form with both end iterators makes texts of different length unequal instead of reading
  // past the shorter one.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return FoldWindows1252Case(x) == FoldWindows1252Case(y); });
}

std::string EscapeControls(std::string_view utf8, bool keepLineBreaks) {
  if (IsPrintableAscii(utf8)) return std::string(utf8);
  std::string out;
  out.reserve(utf8.size());
  std::size_t kept = 0;  // the start of the characters kept as they are, not yet copied
  for (Utf8Reader reader{utf8}; !reader.Done();) {
    const std::size_t start = reader.Offset();
    const std::optional<char32_t> codePoint = reader.Next();
    const bool lineBreak = codePoint && (*codePoint == '\t' || *codePoint == '\r' || *codePoint == '\n');
    if (codePoint && (!IsControl(*codePoint) || (keepLineBreaks && lineBreak))) continue;
    // A control character by its code point (all are below 0xA0); a byte that is not UTF-8 as it is.
    out.append(utf8.substr(kept, start - kept));
    kept = reader.Offset();
    const unsigned shown = codePoint ? static_cast<unsigned>(*codePoint) : static_cast<std::uint8_t>(utf8[start]);
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", shown);
    out += escaped;
  }
  out.append(utf8.substr(kept));
  return out;
}

}  // namespace rmf::preview
