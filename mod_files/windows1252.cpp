#include "mod_files/windows1252.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "mod_files/utf8.h"

namespace rmf::mod_files {
namespace {

constexpr char16_t kBlock80To9F[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

std::optional<char> Windows1252Byte(char32_t codePoint) {
  if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) return static_cast<char>(codePoint);
  const auto* found = std::find(std::begin(kBlock80To9F), std::end(kBlock80To9F), codePoint);
  if (found == std::end(kBlock80To9F)) return std::nullopt;
  return static_cast<char>(0x80 + (found - std::begin(kBlock80To9F)));
}

bool IsControl(char32_t codePoint) { return codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0); }

// Most text here is ASCII, which every conversion below keeps as it is: each walks the bytes and
// copies runs of them, decoding only where a byte is not plain ASCII (decoding every character
// made a plugin list of a few hundred names cost tens of milliseconds in the sanitized build).
std::uint8_t ByteAt(std::string_view text, std::size_t i) { return static_cast<std::uint8_t>(text[i]); }

}  // namespace

std::string Windows1252ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t run = 0;  // the start of the bytes not yet copied
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::uint8_t byte = ByteAt(text, i);
    if (byte < 0x80) continue;
    out.append(text.substr(run, i - run));
    run = i + 1;
    AppendUtf8(out, byte < 0xA0 ? kBlock80To9F[byte - 0x80] : char32_t{byte});
  }
  out.append(text.substr(run));
  return out;
}

std::optional<std::string> Utf8ToWindows1252(std::string_view utf8, std::optional<char> replacement) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t run = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    if (ByteAt(utf8, i) < 0x80) {
      ++i;
      continue;
    }
    out.append(utf8.substr(run, i - run));
    Utf8Reader reader{utf8.substr(i)};
    const std::optional<char32_t> codePoint = reader.Next();
    i += reader.Offset();
    run = i;
    const std::optional<char> byte = codePoint ? Windows1252Byte(*codePoint) : std::nullopt;
    if (!byte && !replacement) return std::nullopt;
    out += byte ? *byte : *replacement;
  }
  out.append(utf8.substr(run));
  return out;
}

char FoldWindows1252Case(char byte) {
  const auto value = static_cast<std::uint8_t>(byte);
  if ((value >= 'A' && value <= 'Z') || (value >= 0xC0 && value <= 0xDE && value != 0xD7))
    return static_cast<char>(value + 0x20);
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
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return FoldWindows1252Case(x) == FoldWindows1252Case(y); });
}

std::string EscapeControls(std::string_view utf8, bool keepLineBreaks) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t kept = 0;  // the start of the characters kept as they are, not yet copied
  for (std::size_t i = 0; i < utf8.size();) {
    const std::uint8_t lead = ByteAt(utf8, i);
    if (lead >= 0x20 && lead < 0x7F) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    Utf8Reader reader{utf8.substr(i)};
    const std::optional<char32_t> codePoint = reader.Next();
    i += reader.Offset();
    const bool lineBreak = codePoint && (*codePoint == '\t' || *codePoint == '\r' || *codePoint == '\n');
    if (codePoint && (!IsControl(*codePoint) || (keepLineBreaks && lineBreak))) continue;
    // A control character by its code point (all are below 0xA0); a byte that is not UTF-8 as it is.
    out.append(utf8.substr(kept, start - kept));
    kept = i;
    const unsigned shown = codePoint ? static_cast<unsigned>(*codePoint) : lead;
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", shown);
    out += escaped;
  }
  out.append(utf8.substr(kept));
  return out;
}

}  // namespace rmf::mod_files
