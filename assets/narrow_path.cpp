#include "assets/narrow_path.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace rmf {

#ifdef _WIN32

std::string NarrowFromPath(const std::filesystem::path& path) {
  const std::wstring& wide = path.native();
  if (wide.empty()) return {};
  const int wideLength = static_cast<int>(wide.size());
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
