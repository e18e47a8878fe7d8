// The player's text files (plugin lists, INI files) as people and tools save them: in the
// Windows-1252 code page the game expects, or in UTF-8 or UTF-16, with or without a byte-order
// mark. Decoded here into UTF-8, with the encoding found, so a reader can say what the game would
// make of the same bytes.
#pragma once

#include <string>
#include <string_view>

namespace rmf::mod_files {

enum class TextEncoding { kWindows1252, kUtf8, kUtf16LittleEndian, kUtf16BigEndian };

struct DecodedText {
  std::string utf8;  // the text, its byte-order mark removed
  TextEncoding encoding = TextEncoding::kWindows1252;
  bool byteOrderMark = false;
};

// The encoding is the byte-order mark's when there is one; else UTF-16 when the first two bytes
// are an ASCII character and a zero (in either order); else UTF-8 when the bytes are valid UTF-8
// and hold a byte above 0x7F; else Windows-1252, which every byte string is. A UTF-8 or UTF-16
// sequence that is not valid becomes U+FFFD.
DecodedText DecodeText(std::string_view bytes);

// "Windows-1252", "UTF-8 with a byte-order mark", "UTF-16 (little-endian)", ...
std::string EncodingName(const DecodedText& text);

// `text` without the spaces, tabs, CRs and LFs around it: how lists and INI files are read.
std::string_view TrimSpaces(std::string_view text);

}  // namespace rmf::mod_files
