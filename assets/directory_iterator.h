// Lists the names in one directory that match a pattern, through the platform's narrow file
// search (names in the process's ANSI code page, as the game uses them).
#pragma once

#include <string>

#include <windows.h>

namespace rmf {

class IDirectoryIterator {
 public:
  // Searches "<directory>\<pattern>" ("*" when pattern is null). When the directory or the search
  // text would not fit MAX_PATH, or nothing matches, the iterator starts at its end.
  IDirectoryIterator(const char* directory, const char* pattern);
  virtual ~IDirectoryIterator();
  IDirectoryIterator(const IDirectoryIterator&) = delete;
  IDirectoryIterator& operator=(const IDirectoryIterator&) = delete;

  bool AtEnd() const;
  void Advance();
  // "<directory>\<name of the current match>"; matches are not filtered by kind.
  std::string EntryPath() const;

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
  WIN32_FIND_DATAA match_{};
  bool end_ = false;
  char path_[MAX_PATH] = {};
};

}  // namespace rmf
