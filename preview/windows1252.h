// Text in plugin files is stored in the Windows-1252 code page. The reader keeps it as the stored
// bytes; output for people and tools converts it once, here.
#pragma once

#include <string>
#include <string_view>

namespace rmf::preview {

// Every byte becomes one code point, encoded in UTF-8: 0x00-0x7F and 0xA0-0xFF as Latin-1, the
// 0x80-0x9F block by the code page's table (euro sign, quotes, dashes, ...). The five bytes the
// code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the control code points of the
// same value, as Windows' own conversion does, so no byte is lost.
std::string Windows1252ToUtf8(std::string_view text);

}  // namespace rmf::preview
