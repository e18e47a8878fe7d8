/*
 * Gives a test a temporary directory holding a Data folder and makes it the process's current
 * directory, so that relative paths such as Data\Foo.bsa resolve there until the object is
 * destroyed. Plain files and built archives go through the same path conversion and byte writer.
 */
#include "tests/wine/data_folder.h"

#include <windows.h>

#include <atomic>
#include <fstream>

namespace rmf::testing {
namespace {
std::atomic<int> g_folderCount{0};

// The argument must be relative: with an absolute one, the path's / operator would drop the root.
std::filesystem::path UnderData(const std::filesystem::path& root, std::string relative) {
  for (char& c : relative)
    if (c == '\\') c = '/';
  return root / "Data" / relative;
}

void WriteBytes(const std::filesystem::path& path, const char* data, std::size_t size) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(data, static_cast<std::streamsize>(size));
}
}  // namespace

TempDataFolder::TempDataFolder() : previous_(std::filesystem::current_path()) {
  root_ = std::filesystem::temp_directory_path() /
          ("rmf-data-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(g_folderCount++));
  // Process ids are reused, so an earlier run may have left a folder of this name.
  std::filesystem::remove_all(root_);
  std::filesystem::create_directories(root_ / "Data");
  std::filesystem::current_path(root_);
}

TempDataFolder::~TempDataFolder() {
  std::error_code ignored;
  // Windows will not delete a current directory, so step out first; the error codes keep the
  // destructor from throwing.
  std::filesystem::current_path(previous_, ignored);
  std::filesystem::remove_all(root_, ignored);
}

void TempDataFolder::AddFile(const std::string& relative, const std::string& content) {
  WriteBytes(UnderData(root_, relative), content.data(), content.size());
}

void TempDataFolder::AddArchive(const std::string& relative, const std::vector<testsupport::ArchiveFolder>& folders) {
  const std::vector<std::uint8_t> bytes = testsupport::WriteArchive(folders);
  WriteBytes(UnderData(root_, relative), reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace rmf::testing
