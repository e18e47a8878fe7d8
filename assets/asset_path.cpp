#include "assets/asset_path.h"

#include <algorithm>

namespace rmf {

void LowerAsciiInPlace(std::string& text) {
  for (char& c : text) c = LowerAsciiChar(c);
}

std::string LowerAscii(std::string text) {
  LowerAsciiInPlace(text);
  return text;
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return LowerAsciiChar(x) == LowerAsciiChar(y); });
}

void ToBackslashes(std::string& path) { std::replace(path.begin(), path.end(), '/', '\\'); }

void ToSlashes(std::string& path) { std::replace(path.begin(), path.end(), '\\', '/'); }

std::string KeyFromWalkPath(std::string walkPath, std::size_t dataFolderLength) {
  LowerAsciiInPlace(walkPath);
  walkPath.erase(0, dataFolderLength + 1);  // and the separator after it
  ToBackslashes(walkPath);
  return walkPath;
}

void MakeArchiveEntryPath(std::string& entry, std::string_view folder, std::string_view file) {
  entry.clear();
  if (!folder.empty()) entry.append(folder).append(1, '/');
  entry.append(file);
  LowerAsciiInPlace(entry);
}

std::string KeyFromArchiveEntry(std::string entry) {
  ToBackslashes(entry);
  return entry;
}

void MakeMeshQuery(std::string& query, std::string_view meshFolder, std::string_view folder, std::string_view path) {
  query.clear();
  query.reserve(meshFolder.size() + folder.size() + path.size() + 2);
  query.append(meshFolder).append(1, '\\').append(folder).append(1, '\\').append(path);
  LowerAsciiInPlace(query);
}

bool HasExtension(std::string_view path, std::string_view extension) {
  const std::size_t dot = path.rfind('.');
  return dot != std::string_view::npos && path.substr(dot) == extension;
}

namespace {

// ".." and the spellings Windows reads as ".." (it drops trailing dots and spaces of a path
// component): any component made only of dots and spaces with at least two dots.
bool IsParentComponent(std::string_view component) {
  return component.find_first_not_of(". ") == std::string_view::npos &&
         std::count(component.begin(), component.end(), '.') >= 2;
}

}  // namespace

bool EscapesBaseFolder(std::string_view folder) {
  if (folder.empty()) return false;
  if (folder.front() == '/' || folder.front() == '\\') return true;
  // A drive or stream (':'), or a NUL that a C string would cut before a later check.
  if (folder.find_first_of(std::string_view(":\0", 2)) != std::string_view::npos) return true;
  std::size_t start = 0;
  while (start <= folder.size()) {
    std::size_t end = folder.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = folder.size();
    if (IsParentComponent(folder.substr(start, end - start))) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace rmf
