/*
 * Turns a record tag into message text, lowest byte first, the order MakeTag packed it in.
 */
#include "mod_files/byte_span.h"

#include <cstdio>

namespace rmf::mod_files {

std::string TagText(Tag tag) {
  std::string text;
  for (int shift = 0; shift < 32; shift += 8) {
    const auto c = static_cast<unsigned char>(tag >> shift);
    // The backslash is escaped too, so that a backslash in the result always starts an escape.
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      text += static_cast<char>(c);
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      text += escaped;
    }
  }
  return text;
}

}  // namespace rmf::mod_files
