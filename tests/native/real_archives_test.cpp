// Archives written by other people's tools, each beside an independent listing of its directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "assets/archive_reader.h"
#include "assets/asset_path.h"
#include "shared_data.h"

namespace rmf {
namespace {

namespace fs = std::filesystem;

const fs::path& kDataDir = test::kSharedDataDir;
using RealArchives = test::SharedDataTest;

std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One "folder TAB file" line per entry, raw bytes; joined and lower-cased as the reader joins them.
std::vector<std::string> ExpectedEntries(const fs::path& listingPath) {
  std::ifstream in(listingPath, std::ios::binary);
  std::vector<std::string> entries;
  for (std::string line; std::getline(in, line);) {
    const std::size_t tab = line.find('\t');
    EXPECT_NE(std::string::npos, tab) << listingPath << ": " << line;
    if (tab == std::string::npos) continue;
    const std::string folder = line.substr(0, tab);
    entries.push_back(LowerAscii(folder.empty() ? line.substr(tab + 1) : folder + "/" + line.substr(tab + 1)));
  }
  return entries;
}

std::uint32_t VersionOf(const std::vector<std::uint8_t>& bytes) {
  return bytes.size() < 8 ? 0
                          : std::uint32_t{bytes[4]} | std::uint32_t{bytes[5]} << 8 | std::uint32_t{bytes[6]} << 16 |
                                std::uint32_t{bytes[7]} << 24;
}

TEST_F(RealArchives, ListExactlyAsTheirIndependentListings) {
  ASSERT_TRUE(fs::is_directory(kDataDir / "archives")) << kDataDir;
  int compared = 0;
  bool sawRefusedVersion = false;
  for (const fs::directory_entry& file : fs::directory_iterator(kDataDir / "archives")) {
    if (file.path().extension() != ".bsa") continue;
    SCOPED_TRACE(file.path().filename().string());
    const std::vector<std::uint8_t> bytes = ReadBytes(file.path());
    const ArchiveListing listing = ListArchiveDirectory(bytes);
    const std::uint32_t version = VersionOf(bytes);
    if (version == 103 || version == 104) {
      EXPECT_EQ(ArchiveStatus::kOk, listing.status);
      EXPECT_EQ(ExpectedEntries(file.path().string() + ".entries"), listing.entries);
      // Asked for one extension (that of the first entry: these archives hold no meshes), the reader
      // keeps exactly the entries that a filter afterwards would keep.
      const std::string first = listing.entries.empty() ? std::string() : listing.entries.front();
      const std::string extension = first.substr(std::min(first.rfind('.'), first.size()));
      std::vector<std::string> kept;
      for (const std::string& entry : listing.entries)
        if (HasExtension(entry, extension)) kept.push_back(entry);
      EXPECT_EQ(kept, ListArchiveDirectory(bytes, extension).entries);
      // Only the directory is read, and it fits the file.
      EXPECT_LE(ArchiveDirectorySize(bytes).value_or(~0ull), bytes.size());
      ++compared;
    } else {
      EXPECT_EQ(ArchiveStatus::kUnsupportedVersion, listing.status);
      EXPECT_TRUE(ReadArchiveEntries(file.path().string()).empty());
      sawRefusedVersion = true;
    }
  }
  EXPECT_GE(compared, 6);
  EXPECT_TRUE(sawRefusedVersion);
}

// Whatever lies in the data folder (plugins, listings, the later archive format), the reader
// answers without crashing and lists no meshes from a file that is not one of its archives.
TEST_F(RealArchives, OtherFilesAreRefused) {
  ASSERT_TRUE(fs::is_directory(kDataDir)) << kDataDir;
  for (const fs::directory_entry& file : fs::recursive_directory_iterator(kDataDir)) {
    if (!file.is_regular_file() || file.path().extension() == ".bsa") continue;
    SCOPED_TRACE(file.path().string());
    EXPECT_NE(ArchiveStatus::kOk, ListArchiveDirectory(ReadBytes(file.path())).status);
    EXPECT_TRUE(ReadArchiveEntries(file.path().string()).empty());
  }
}

}  // namespace
}  // namespace rmf
