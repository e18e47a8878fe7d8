// Text decoding of a player's lists and INI files: any bytes give valid UTF-8 of at most three bytes
// per input byte, the byte-order mark is reported exactly when there is one, and nothing is lost
// that the encoding could hold: Windows-1252 converts back byte for byte, and UTF-8 or UTF-16 with
// no replacement character in the result encodes back to the input.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "mod_files/text_decoding.h"
#include "mod_files/utf8.h"
#include "mod_files/windows1252.h"
#include "fuzz/utf16_encoding.h"

namespace {

using rmf::mod_files::TextEncoding;

void Check(bool condition) {
  if (!condition) std::abort();
}

bool StartsWith(std::string_view bytes, std::string_view prefix) { return bytes.substr(0, prefix.size()) == prefix; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const rmf::mod_files::DecodedText text = rmf::mod_files::DecodeText(bytes);
  Check(rmf::mod_files::IsValidUtf8(text.utf8));
  Check(text.utf8.size() <= 3 * size);
  Check(!rmf::mod_files::EncodingName(text).empty());

  const bool utf8Mark = StartsWith(bytes, "\xEF\xBB\xBF");
  const bool utf16Mark = StartsWith(bytes, "\xFF\xFE") || StartsWith(bytes, "\xFE\xFF");
  Check(text.byteOrderMark == (utf8Mark || utf16Mark));
  if (text.byteOrderMark) Check((text.encoding == TextEncoding::kUtf8) == utf8Mark);

  const bool replaced = text.utf8.find("\xEF\xBF\xBD") != std::string::npos;
  const std::string_view body = bytes.substr(text.byteOrderMark ? (utf8Mark ? 3 : 2) : 0);
  switch (text.encoding) {
    case TextEncoding::kWindows1252:
      Check(rmf::mod_files::Utf8ToWindows1252(text.utf8) == std::string(bytes));
      break;
    case TextEncoding::kUtf8:
      // Without a mark only valid UTF-8 is taken as UTF-8, so it comes through unchanged.
      if (!text.byteOrderMark || !replaced) Check(text.utf8 == body);
      break;
    case TextEncoding::kUtf16LittleEndian:
    case TextEncoding::kUtf16BigEndian:
      if (!replaced) Check(rmf::fuzz::EncodeUtf16(text.utf8, text.encoding == TextEncoding::kUtf16BigEndian) == body);
      break;
  }

  const std::string_view trimmed = rmf::mod_files::TrimSpaces(text.utf8);
  Check(trimmed == rmf::mod_files::TrimSpaces(trimmed));
  Check(text.utf8.find(trimmed) != std::string::npos);
  return 0;
}
