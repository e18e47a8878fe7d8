// The one place that decides how data-folder and archive paths are cased and separated, so that
// keys built by the loose scan, the archive index and the presence query compare equal.
#pragma once

#include <string>
#include <string_view>

namespace rmf {

// Lowers A to Z only; every other byte (including bytes of non-ASCII names) stays as it is.
void LowerAsciiInPlace(std::string& text);
std::string LowerAscii(std::string text);

void ToBackslashes(std::string& path);
void ToSlashes(std::string& path);

// Byte-wise "ends with" used for extension tests.
bool EndsWith(std::string_view text, std::string_view tail);

// The text from the last "." to the end equals `extension` (same length, same bytes); a path
// without "." never passes.
bool HasExtension(std::string_view path, std::string_view extension);

// A folder taken from a mod's text must stay below the mesh folder: one that is absolute
// (leading / or \), names a drive (any ':'), holds a NUL, or has a ".." component (split on / and
// \; also the dot-and-space spellings that Windows trims to "..") does not.
bool EscapesBaseFolder(std::string_view folder);

}  // namespace rmf
