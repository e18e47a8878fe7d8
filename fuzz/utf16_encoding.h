// UTF-8 to UTF-16 (either byte order), for the seeds written in UTF-16 and the decoding fuzzer's
// round trip. A malformed sequence becomes U+FFFD, as the decoder makes it.
#pragma once

#include <string>
#include <string_view>

#include "mod_files/utf8.h"

namespace rmf::fuzz {

inline std::string EncodeUtf16(std::string_view utf8, bool bigEndian) {
  std::string out;
  const auto unit = [&](char32_t value) {
    const char high = static_cast<char>(value >> 8);
    const char low = static_cast<char>(value & 0xFF);
    out += bigEndian ? high : low;
    out += bigEndian ? low : high;
  };
  for (rmf::mod_files::Utf8Reader reader{utf8}; !reader.Done();) {
    const char32_t code = reader.Next().value_or(0xFFFD);
    if (code < 0x10000) {
      unit(code);
    } else {
      unit(0xD800 + ((code - 0x10000) >> 10));
      unit(0xDC00 + ((code - 0x10000) & 0x3FF));
    }
  }
  return out;
}

}  // namespace rmf::fuzz
