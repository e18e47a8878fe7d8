#include "assets/directory_listing.h"

#include <memory>
#include <string_view>

#ifdef _WIN32
#include <windows.h>
#include <winternl.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace rmf {
namespace {

namespace fs = std::filesystem;

template <class Char>
bool IsDotOrDotDot(std::basic_string_view<Char> name) {
  return !name.empty() && name.size() <= 2 && name.find_first_not_of(Char('.')) == name.npos;
}

#ifdef _WIN32

// FileInternalInformation: the file index alone, the number GetFileInformationByHandle reports as
// nFileIndexHigh/Low. GetFileInformationByHandle also asks for the volume serial number, which
// Wine answers through its mount manager at about 0.3 ms a directory (the heavy benchmark's scan
// took 2.6 times as long with it). On a plain disk the walk reaches another volume only through a
// reparse point, which it never enters; but a virtual Data folder (a mod manager's) shows folders
// of other volumes without one, so the scan reads the volume serial number (ReadVolumeSerial)
// where two directories share an index.
constexpr auto kFileInternalInformation = static_cast<FILE_INFORMATION_CLASS>(6);
// About a hundred entries per call; on the stack, as a directory is read in one go.
constexpr std::size_t kSearchBufferBytes = 16 * 1024;

bool ReadFileIndex(HANDLE directory, std::uint64_t& index) {
  IO_STATUS_BLOCK status{};
  LARGE_INTEGER number{};
  if (NtQueryInformationFile(directory, &status, &number, sizeof(number), kFileInternalInformation) < 0) return false;
  index = static_cast<std::uint64_t>(number.QuadPart);
  return true;
}

#endif

}  // namespace

#ifdef _WIN32

bool ListDirectory(const fs::path& directory, std::size_t maxEntries, DirectoryListing& listing) {
  listing.entries.clear();
  // Opened through links (a link and its target give one identity), with backup semantics as a
  // directory handle needs.
  const HANDLE handle =
      CreateFileW(directory.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const std::unique_ptr<void, decltype(&CloseHandle)> closer(handle, &CloseHandle);
  listing.identity = {};
  if (!ReadFileIndex(handle, listing.identity.file)) return false;
  // The directory search of FindFirstFileW, on this handle: the same entries in the same order,
  // with the attributes of each entry itself.
  alignas(FILE_ID_BOTH_DIR_INFO) unsigned char buffer[kSearchBufferBytes];
  FILE_INFO_BY_HANDLE_CLASS request = FileIdBothDirectoryRestartInfo;
  while (listing.entries.size() < maxEntries && GetFileInformationByHandleEx(handle, request, buffer, sizeof(buffer))) {
    request = FileIdBothDirectoryInfo;
    for (std::size_t offset = 0;;) {
      const auto* found = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer + offset);
      const std::wstring_view name(found->FileName, found->FileNameLength / sizeof(wchar_t));
      if (!IsDotOrDotDot(name) && listing.entries.size() < maxEntries) {
        listing.entries.push_back({fs::path(name), (found->FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
                                   (found->FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0});
      }
      if (found->NextEntryOffset == 0) break;
      offset += found->NextEntryOffset;
    }
  }
  return true;
}

bool ReadVolumeSerial(const fs::path& directory, std::uint64_t& volume) {
  const HANDLE handle = CreateFileW(directory.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const std::unique_ptr<void, decltype(&CloseHandle)> closer(handle, &CloseHandle);
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(handle, &information)) return false;
  volume = information.dwVolumeSerialNumber;
  return true;
}

#else

bool ReadVolumeSerial(const fs::path& directory, std::uint64_t& volume) {
  struct stat status;
  if (stat(directory.c_str(), &status) != 0) return false;
  volume = static_cast<std::uint64_t>(status.st_dev);
  return true;
}

bool ListDirectory(const fs::path& directory, std::size_t maxEntries, DirectoryListing& listing) {
  listing.entries.clear();
  const int descriptor = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return false;
  struct stat own;
  DIR* const opened = fstat(descriptor, &own) == 0 ? fdopendir(descriptor) : nullptr;
  if (opened == nullptr) {
    close(descriptor);
    return false;
  }
  const std::unique_ptr<DIR, decltype(&closedir)> dir(opened, &closedir);
  listing.identity = {static_cast<std::uint64_t>(own.st_dev), static_cast<std::uint64_t>(own.st_ino)};
  while (listing.entries.size() < maxEntries) {
    const dirent* found = readdir(dir.get());
    if (found == nullptr) break;
    if (IsDotOrDotDot(std::string_view(found->d_name))) continue;
    DirectoryEntry entry{fs::path(found->d_name)};
    struct stat status;
    if (fstatat(dirfd(dir.get()), found->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0) {
      entry.isLink = S_ISLNK(status.st_mode);
      entry.isDirectory = entry.isLink
                              ? fstatat(dirfd(dir.get()), found->d_name, &status, 0) == 0 && S_ISDIR(status.st_mode)
                              : S_ISDIR(status.st_mode);
    }
    listing.entries.push_back(std::move(entry));
  }
  return true;
}

#endif

}  // namespace rmf
