// The one place that decides how data-folder and archive paths are cased and separated, so that
// keys built by the loose scan, the archive index and the presence query compare equal.
#pragma once

#include <string>
#include <string_view>

namespace rmf {

// Lowers A to Z only; every other byte (including bytes of non-ASCII names) stays as it is.
constexpr char LowerAsciiChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
void LowerAsciiInPlace(std::string& text);
std::string LowerAscii(std::string text);
// Equal once both are lowered so, without making the lowered copies.
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b);

void ToBackslashes(std::string& path);
void ToSlashes(std::string& path);

// The text from the last "." to the end equals `extension` (same length, same bytes); a path
// without "." never passes.
bool HasExtension(std::string_view path, std::string_view extension);

// ---- The asset key: a file's path relative to the data folder, A to Z lowered, components
// separated by backslashes. Loose files, archive entries and presence queries all make theirs here.

// The key of a path the loose walk built: "<data folder>/<mesh folder>/.../<file>", "/"-separated
// (a path no longer than the data folder and its separator gives the empty key).
std::string KeyFromWalkPath(std::string walkPath, std::size_t dataFolderLength);

// An archive entry as the archive reader returns it: "<folder>/<file>" (the file alone when the
// folder is empty), lowered. Written into `entry`, whose storage is reused.
void MakeArchiveEntryPath(std::string& entry, std::string_view folder, std::string_view file);

// The key of such an archive entry.
std::string KeyFromArchiveEntry(std::string entry);

// The lowered presence query for a mesh in a group folder: "<mesh folder>\<folder>\<path>",
// written into `query`, whose storage is reused.
void MakeMeshQuery(std::string& query, std::string_view meshFolder, std::string_view folder, std::string_view path);

// A folder taken from a mod's text must stay below the mesh folder: one that is absolute
// (leading / or \), names a drive (any ':'), holds a NUL, or has a ".." component (split on / and
// \; also the dot-and-space spellings that Windows trims to "..") does not.
bool EscapesBaseFolder(std::string_view folder);

}  // namespace rmf
