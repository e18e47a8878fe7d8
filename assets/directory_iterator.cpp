/*
 * Wraps the platform's find-first and find-next calls. The constructor already fetches the first
 * match, and each successful advance overwrites it, so callers test AtEnd before using EntryPath
 * and advance afterwards.
 */
#include "assets/directory_iterator.h"

#include <cstdio>
#include <cstring>

namespace rmf {

IDirectoryIterator::IDirectoryIterator(const char* directory, const char* pattern) {
  if (directory == nullptr || std::strlen(directory) >= sizeof(path_)) {
    end_ = true;
    return;
  }
  std::memcpy(path_, directory, std::strlen(directory) + 1);
  char search[MAX_PATH];
  const int length = std::snprintf(search, sizeof(search), "%s\\%s", path_, pattern != nullptr ? pattern : "*");
  if (length < 0 || static_cast<std::size_t>(length) >= sizeof(search)) {
    end_ = true;  // a truncated search text would search for something else
    return;
  }
  handle_ = FindFirstFileA(search, &match_);
  if (handle_ == INVALID_HANDLE_VALUE) end_ = true;
}

IDirectoryIterator::~IDirectoryIterator() {
  // The handle is still invalid when the constructor stopped early or found nothing; only a handle
  // that a search returned may be closed.
  if (handle_ != INVALID_HANDLE_VALUE) FindClose(handle_);
}

bool IDirectoryIterator::AtEnd() const { return end_; }

void IDirectoryIterator::Advance() {
  if (end_) return;
  if (!FindNextFileA(handle_, &match_)) end_ = true;
}

std::string IDirectoryIterator::EntryPath() const {
  std::string path = path_;
  path += '\\';
  path += match_.cFileName;
  return path;
}

}  // namespace rmf
