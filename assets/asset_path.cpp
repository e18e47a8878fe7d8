#include "assets/asset_path.h"

#include <algorithm>

namespace rmf {

void LowerAsciiInPlace(std::string& text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

std::string LowerAscii(std::string text) {
  LowerAsciiInPlace(text);
  return text;
}

void ToBackslashes(std::string& path) { std::replace(path.begin(), path.end(), '/', '\\'); }

void ToSlashes(std::string& path) { std::replace(path.begin(), path.end(), '\\', '/'); }

bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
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
