// Text in mod files, plugin lists and the game's file names is stored in the Windows-1252 code
// page. The reader keeps such text as the stored bytes; output for people and tools converts it
// once, here, and text read in another encoding is turned into those bytes here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rmf::mod_files {

// Every byte becomes one code point, encoded in UTF-8: 0x00-0x7F and 0xA0-0xFF as Latin-1, the
// 0x80-0x9F block by the code page's table (euro sign, quotes, dashes, ...). The five bytes the
// code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the control code points of the
// same value, as Windows' own conversion does, so no byte is lost.
std::string Windows1252ToUtf8(std::string_view text);

// The Windows-1252 bytes of UTF-8 text. A character with no byte in the code page (or a byte that
// is not UTF-8) becomes `replacement`, as Windows' own conversion puts "?" there; without one the
// result is empty (a name the game cannot hold).
std::optional<std::string> Utf8ToWindows1252(std::string_view utf8, std::optional<char> replacement = std::nullopt);

// The byte with its letter case folded as Windows folds file names of the code page: A-Z, the
// accented capitals 0xC0-0xDE (but 0xD7, the multiplication sign) and the four capitals of the
// 0x80-0x9F block (S and Z with caron, OE, Y with diaeresis) become lower case.
char FoldWindows1252Case(char byte);
bool EqualIgnoringWindows1252Case(std::string_view a, std::string_view b);

// UTF-8 text for people: each control character (C0, DEL, C1) becomes "\xNN" so that no byte of a
// damaged name reaches a terminal or a page raw; `keepLineBreaks` keeps tab, CR and LF (for
// descriptions, which are multi-line text).
std::string EscapeControls(std::string_view utf8, bool keepLineBreaks = false);

}  // namespace rmf::mod_files
