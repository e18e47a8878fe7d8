/*
 * Converts names between narrow strings and file system paths, and measures whether a path is too
 * long to open. The length test first turns its narrow text into a native path, so it counts
 * UTF-16 units on Windows and bytes elsewhere.
 */
#include "assets/narrow_path.h"

#include <algorithm>
#include <string_view>

#ifdef _WIN32
#include <windows.h>
#endif

namespace rmf {
namespace {

// The length of `path` after the normalisation described at PathTooLongToOpen, or 0 when a
// component could name the parent.
template <class Char>
std::size_t NormalisedLengthAtLeast(std::basic_string_view<Char> path) {
  // The closing 0 matters: the searches below take these arrays as null-terminated strings.
  static constexpr Char kSeparators[] = {'/', '\\', 0};
  static constexpr Char kTrimmed[] = {'.', ' ', 0};
  std::size_t length = 0;
  for (std::size_t start = 0; start <= path.size();) {
    // Without a further separator the search gives npos, which min turns into the end of the text,
    // so the last component is handled like the others.
    const std::size_t end = std::min(path.find_first_of(kSeparators, start), path.size());
    const std::basic_string_view<Char> component = path.substr(start, end - start);
    const std::size_t last = component.find_last_not_of(kTrimmed);
    if (last == component.npos) {
      // Only dots and spaces remain here. An empty or "." component adds nothing, but two or more
      // dots may mean the parent, and the 0 returned keeps the caller's comparison false.
      if (std::count(component.begin(), component.end(), Char('.')) >= 2) return 0;
    } else {
      // Adds one separator between kept components and leaves out a leading one, so the result
      // errs on the short side. For "a\.\b. " the length goes 1, 1, 3.
      length += (length == 0 ? 0 : 1) + last + 1;
    }
    start = end + 1;
  }
  return length;
}

}  // namespace

bool PathTooLongToOpen(const std::string& narrowPath) {
  const std::filesystem::path path = PathFromNarrow(narrowPath);
  using Char = std::filesystem::path::value_type;
  return NormalisedLengthAtLeast(std::basic_string_view<Char>(path.native())) > kMaxOpenablePathUnits;
}

#ifdef _WIN32

std::string NarrowFromPath(const std::filesystem::path& path) {
  const std::wstring& wide = path.native();
  if (wide.empty()) return {};
  const int wideLength = static_cast<int>(wide.size());
  // The first call has no buffer and only asks for the size. As the input length is passed
  // explicitly, that size includes no terminator.
  const int length = WideCharToMultiByte(CP_ACP, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string narrow(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), wideLength, narrow.data(), length, nullptr, nullptr);
  return narrow;
}

std::filesystem::path PathFromNarrow(const std::string& text) {
  if (text.empty()) return {};
  const int narrowLength = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), narrowLength, nullptr, 0);
  // Empty text has already returned, so 0 here means the conversion failed, and the caller gets an
  // empty path.
  if (length <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), narrowLength, wide.data(), length);
  return std::filesystem::path(std::move(wide));
}

#else

std::string NarrowFromPath(const std::filesystem::path& path) { return path.native(); }

std::filesystem::path PathFromNarrow(const std::string& text) { return std::filesystem::path(text); }

#endif

}  // namespace rmf
