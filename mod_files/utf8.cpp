/*
 * Writes and reads UTF-8 one code point at a time. Utf8Reader::Next steps over a whole valid
 * sequence or a single bad byte, and IsValidUtf8 runs it until the first rejection.
 */
#include "mod_files/utf8.h"

#include <cstdint>

namespace rmf::mod_files {

// Encodes the value as given; keeping out surrogates and values above 0x10FFFF is up to the
// caller.
void AppendUtf8(std::string& out, char32_t codePoint) {
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    out += static_cast<char>(0xC0 | codePoint >> 6);
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    // For example, 0x20AC is written as E2 82 AC.
    out += static_cast<char>(0xE0 | codePoint >> 12);
    out += static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | codePoint >> 18);
    out += static_cast<char>(0x80 | (codePoint >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

// Call only while Done() is false: the lead byte is read without a bounds check.
std::optional<char32_t> Utf8Reader::Next() {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text_[offset_ + i]); };
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) {  // most characters: no length to find, nothing to check
    ++offset_;
    return lead;
  }
  // 0xC0 and 0xC1 could only start overlong forms, and 0xF5 and up only values past 0x10FFFF, so
  // they get length 0.
  const std::size_t length = lead >= 0xC2 && lead < 0xE0   ? 2
                             : lead >= 0xE0 && lead < 0xF0 ? 3
                             : lead >= 0xF0 && lead < 0xF5 ? 4
                                                           : 0;
  const auto reject = [&]() -> std::optional<char32_t> {
    ++offset_;
    return std::nullopt;
  };
  if (length == 0 || text_.size() - offset_ < length) return reject();
  // Keeps the lead byte's value bits: for length 3 the mask is 0x0F.
  char32_t codePoint = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return reject();
    codePoint = codePoint << 6 | (byte(i) & 0x3F);
  }
  // Indexed by length; E0 80 80 decodes to 0, below 0x800, and is rejected as overlong.
  constexpr char32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (codePoint < kSmallest[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint < 0xE000))
    return reject();
  offset_ += length;
  return codePoint;
}

bool IsValidUtf8(std::string_view text) {
  for (Utf8Reader reader{text}; !reader.Done();)
    if (!reader.Next()) return false;
  return true;
}

std::string PathText(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace rmf::mod_files
