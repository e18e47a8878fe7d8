/*
 * Finds the encoding of a text file's bytes and converts them to UTF-8. DecodeText tries the tests
 * from the most certain to the least: byte-order marks, a zero beside an ASCII character, valid
 * UTF-8, and last Windows-1252, which cannot fail. The order matters, since each test relies on
 * the earlier ones having found nothing.
 */
#include "mod_files/text_decoding.h"

#include <cstdint>

#include "mod_files/utf8.h"
#include "mod_files/windows1252.h"

namespace rmf::mod_files {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// substr stops at the end of the text, so input shorter than the prefix just compares unequal.
bool StartsWith(std::string_view bytes, std::string_view prefix) { return bytes.substr(0, prefix.size()) == prefix; }

std::string DecodeUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (Utf8Reader reader{bytes}; !reader.Done();) AppendUtf8(out, reader.Next().value_or(kReplacement));
  return out;
}

std::string DecodeUtf16(std::string_view bytes, bool bigEndian) {
  const auto unit = [&](std::size_t i) {
    const auto first = static_cast<std::uint8_t>(bytes[i]);
    const auto second = static_cast<std::uint8_t>(bytes[i + 1]);
    return static_cast<char16_t>(bigEndian ? first << 8 | second : second << 8 | first);
  };
  std::string out;
  out.reserve(bytes.size() / 2);
  std::size_t i = 0;
  for (; i + 1 < bytes.size(); i += 2) {
    const char16_t code = unit(i);
    // The second unit is read only when both its bytes are there.
    if (code >= 0xD800 && code < 0xDC00 && i + 3 < bytes.size()) {
      const char16_t low = unit(i + 2);
      if (low >= 0xDC00 && low < 0xE000) {
        // Each half of the pair carries 10 bits: 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) +
        // 0x200 = 0x1F600.
        AppendUtf8(out, 0x10000 + ((char32_t{code} - 0xD800) << 10) + (low - 0xDC00));
        // Skips the low half; the loop's own step skips the high one.
        i += 2;
        continue;
      }
    }
    // Half a pair on its own becomes U+FFFD, and the unit after it is still read as its own
    // character.
    AppendUtf8(out, code >= 0xD800 && code < 0xE000 ? kReplacement : char32_t{code});
  }
  if (i < bytes.size()) AppendUtf8(out, kReplacement);  // an odd last byte
  return out;
}

bool HasByteAbove7F(std::string_view bytes) {
  for (const char c : bytes)
    if (static_cast<std::uint8_t>(c) >= 0x80) return true;
  return false;
}

}  // namespace

DecodedText DecodeText(std::string_view bytes) {
  if (StartsWith(bytes, "\xEF\xBB\xBF")) return {DecodeUtf8(bytes.substr(3)), TextEncoding::kUtf8, true};
  if (StartsWith(bytes, "\xFF\xFE"))
    return {DecodeUtf16(bytes.substr(2), false), TextEncoding::kUtf16LittleEndian, true};
  if (StartsWith(bytes, "\xFE\xFF")) return {DecodeUtf16(bytes.substr(2), true), TextEncoding::kUtf16BigEndian, true};
  // Works whether char is signed or not: bytes from 0x80 up are either negative or above 0x7F.
  const auto ascii = [](char c) { return c > 0 && c < 0x7F; };
  if (bytes.size() >= 2 && ascii(bytes[0]) && bytes[1] == 0)
    return {DecodeUtf16(bytes, false), TextEncoding::kUtf16LittleEndian, false};
  if (bytes.size() >= 2 && bytes[0] == 0 && ascii(bytes[1]))
    return {DecodeUtf16(bytes, true), TextEncoding::kUtf16BigEndian, false};
  // Plain ASCII reads the same in both encodings and is reported as Windows-1252, hence the test
  // for a high byte.
  if (HasByteAbove7F(bytes) && IsValidUtf8(bytes)) return {std::string(bytes), TextEncoding::kUtf8, false};
  return {Windows1252ToUtf8(bytes), TextEncoding::kWindows1252, false};
}

std::string EncodingName(const DecodedText& text) {
  std::string name;
  switch (text.encoding) {
    case TextEncoding::kWindows1252:
      return "Windows-1252";
    case TextEncoding::kUtf8:
      name = "UTF-8";
      break;
    case TextEncoding::kUtf16LittleEndian:
      name = "UTF-16 (little-endian)";
      break;
    case TextEncoding::kUtf16BigEndian:
      name = "UTF-16 (big-endian)";
      break;
  }
  return name + (text.byteOrderMark ? " with a byte-order mark" : " without a byte-order mark");
}

// Returns a view into the caller's text, empty when there is nothing but spaces.
std::string_view TrimSpaces(std::string_view text) {
  const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace rmf::mod_files
