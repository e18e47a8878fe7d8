/*
 * Tests the archive directory reader with archives that WriteArchive builds in memory, many of
 * them then damaged by overwriting single header or record fields. List hands the bytes straight
 * to the parser and exposes its status, while the ArchiveFile fixture puts them in a temporary
 * file for ReadArchiveEntries, which reports failure only as an empty result. The table of
 * malformed archives runs through both routes, so a new case there is checked from memory and from
 * disk.
 */
#include "assets/archive_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "archive_writer/archive_writer.h"
#include "testsupport/byte_patch.h"
#include "testsupport/case_name.h"

namespace rmf {
namespace {

using testsupport::ArchiveFolder;
using testsupport::PutU32;
using testsupport::WriteArchive;
using Strings = std::vector<std::string>;

ArchiveListing List(const std::vector<std::uint8_t>& bytes) { return ListArchiveDirectory(bytes); }

// Entries are folder, "/", file, but a file in the unnamed folder gets no leading slash and a
// folder without files adds nothing. Byte 0xC9 comes back unchanged, so lower-casing must touch
// ASCII letters only, whatever the locale.
TEST(ArchiveReader, ListsEveryEntryInArchiveOrderLowerCased) {
  const std::vector<ArchiveFolder> folders = {
      {"Meshes\\Armor\\Foo", {"Helm.NIF", "boots.nif", "NoDot"}},
      {"", {"Root.Nif"}},
      {"meshes\\x", {}},
      {"textures\\\xC9t\xC9", {"A\xC9.dds", ".nif"}},
  };
  for (std::uint32_t version : {103u, 104u}) {
    const ArchiveListing listing = List(WriteArchive(folders, version));
    EXPECT_EQ(ArchiveStatus::kOk, listing.status);
    EXPECT_EQ((Strings{"meshes\\armor\\foo/helm.nif", "meshes\\armor\\foo/boots.nif", "meshes\\armor\\foo/nodot",
                       "root.nif", "textures\\\xC9t\xC9/a\xC9.dds", "textures\\\xC9t\xC9/.nif"}),
              listing.entries)
        << version;
  }
}

TEST(ArchiveReader, ZeroFoldersListNothing) {
  const ArchiveListing listing = List(WriteArchive({}));
  EXPECT_EQ(ArchiveStatus::kOk, listing.status);
  EXPECT_TRUE(listing.entries.empty());
}

// The sum for this archive is 36 header bytes, a 16-byte folder record, a 36-byte folder block and
// 5 bytes of file names, 93 in all.
TEST(ArchiveReader, DirectorySizeCoversTheFourRegionsOnly) {
  auto bytes = WriteArchive({{"ab", {"c", "de"}}});
  EXPECT_EQ(bytes.size(), ArchiveDirectorySize(bytes));
  // Huge counts are computed without 32-bit wrap.
  PutU32(bytes, 16, 0xFFFFFFFF);
  PutU32(bytes, 20, 0xFFFFFFFF);
  PutU32(bytes, 24, 0xFFFFFFFF);
  PutU32(bytes, 28, 0xFFFFFFFF);
  // Each folder costs 17 bytes, its 16-byte record plus the length byte of its name; each file
  // costs a 16-byte record. The last term is the two name totals.
  EXPECT_EQ(36 + 17 * 0xFFFFFFFFull + 16 * 0xFFFFFFFFull + 2 * 0xFFFFFFFFull, ArchiveDirectorySize(bytes));
  // One byte short of the 36-byte header, so there are no complete counts to compute from.
  EXPECT_FALSE(ArchiveDirectorySize(std::span(bytes).first(35)));
}

// Trailing data (the archive's file contents) does not disturb the listing.
TEST(ArchiveReader, IgnoresBytesAfterTheDirectory) {
  auto bytes = WriteArchive({{"a", {"b.nif"}}});
  bytes.insert(bytes.end(), 100, 0xEE);
  EXPECT_EQ((Strings{"a/b.nif"}), List(bytes).entries);
}

struct Malformed {
  const char* what;
  std::vector<std::uint8_t> bytes;
  ArchiveStatus status;
};

// Each case changes a fresh copy of one good archive, so the expected status comes from that
// single change. The fixed offsets below hold only for this archive's names and counts.
std::vector<Malformed> MalformedArchives() {
  // One folder "ab" with two files "c" and "de": header 0..36, record 36..52 (count at 44, offset
  // at 48, stored as 52 + 5), folder block region 52..88 (length byte, "ab\0", 2 x 16 bytes of
  // file records), file names 88..93.
  const auto good = WriteArchive({{"ab", {"c", "de"}}});
  std::vector<Malformed> cases;
  const auto with = [&](const char* what, ArchiveStatus status, auto change) {
    auto bytes = good;
    change(bytes);
    cases.push_back({what, std::move(bytes), status});
  };
  cases.push_back({"empty", {}, ArchiveStatus::kTooShort});
  cases.push_back(
      {"short header", std::vector<std::uint8_t>(good.begin(), good.begin() + 35), ArchiveStatus::kTooShort});
  with("not an archive", ArchiveStatus::kNotArchive, [](auto& b) { b[0] = 'X'; });
  with("version 105", ArchiveStatus::kUnsupportedVersion, [](auto& b) { PutU32(b, 4, 105); });
  with("version 0", ArchiveStatus::kUnsupportedVersion, [](auto& b) { PutU32(b, 4, 0); });
  // The header is complete here, so the status differs from the 35-byte case: the counts promise
  // 93 bytes and only 36 are present.
  cases.push_back(
      {"header only", std::vector<std::uint8_t>(good.begin(), good.begin() + 36), ArchiveStatus::kTruncated});
  cases.push_back(
      {"name block cut", std::vector<std::uint8_t>(good.begin(), good.end() - 1), ArchiveStatus::kTruncated});
  with("huge folder count", ArchiveStatus::kTruncated, [](auto& b) { PutU32(b, 16, 0xFFFFFFFF); });
  // 0x10000000 records of 16 bytes make exactly 2^32, which would wrap to 0 in 32-bit arithmetic
  // and let the archive pass as small enough.
  with("huge file count", ArchiveStatus::kTruncated, [](auto& b) { PutU32(b, 20, 0x10000000); });
  with("huge folder name length", ArchiveStatus::kTruncated, [](auto& b) { PutU32(b, 24, 0xFFFFFFFF); });
  with("huge file name length", ArchiveStatus::kTruncated, [](auto& b) { PutU32(b, 28, 0xFFFFFFFF); });
  // Stored offsets include the total length of the file names, 5 here, so subtracting that from 3
  // would go below zero.
  with("offset below the bias", ArchiveStatus::kBadFolderOffset, [](auto& b) { PutU32(b, 48, 3); });
  // Without the bias this is 88, the first byte after the folder block region.
  with("offset past the region", ArchiveStatus::kBadFolderOffset, [](auto& b) { PutU32(b, 48, 52 + 5 + 36); });
  // Without the bias this is 87, which leaves room for a length byte but not for the name's
  // terminator.
  with("offset on the last byte", ArchiveStatus::kBadFolderOffset, [](auto& b) { PutU32(b, 48, 52 + 5 + 35); });
  // Overwrites bytes 53 to 87 and leaves the length byte at 52, so no zero remains in the region
  // to end the name.
  with("folder name runs to the end of the region", ArchiveStatus::kBadFolderName, [](auto& b) {
    for (std::size_t i = 53; i < 88; ++i) b[i] = 'n';
  });
  // The name block holds only "c" and "de", so a third file finds no name left.
  with("folder count says more files than names", ArchiveStatus::kBadFileName, [](auto& b) { PutU32(b, 44, 3); });
  with("folder count huge", ArchiveStatus::kBadFileName, [](auto& b) { PutU32(b, 44, 0xFFFFFFFF); });
  // The last byte is the terminator of "de"; replacing it lets the name run off the end of the
  // data.
  with("last file name unterminated", ArchiveStatus::kBadFileName, [](auto& b) { b.back() = 'e'; });
  // A folder name of 255 bytes and more cannot be described by its length byte.
  auto longName = WriteArchive({{std::string(255, 'n'), {"a"}}});
  cases.push_back({"folder name of 255 bytes", std::move(longName), ArchiveStatus::kBadFolderName});
  return cases;
}

// The length byte counts the terminator: 254 + 1 = 255 is the largest value it can hold, while 255
// + 1 would not fit.
TEST(ArchiveReader, AFolderNameOf254BytesIsRead) {
  EXPECT_EQ(ArchiveStatus::kOk, List(WriteArchive({{std::string(254, 'n'), {"a"}}})).status);
}

// A folder record can point anywhere in the folder block region; the reader follows the offset
// rather than assuming blocks are in record order.
TEST(ArchiveReader, FollowsFolderOffsetsInAnyOrder) {
  // Records start at 36 and 52 and hold their offset at byte 12. Reading two bytes is enough
  // because offsets in so small an archive stay below 65536. Only the offsets are swapped, and
  // file names are still handed out in record order, so the first record becomes "two" but keeps
  // "a".
  auto bytes = WriteArchive({{"one", {"a"}}, {"two", {"b"}}});
  const std::uint32_t first = bytes[36 + 12] | bytes[36 + 13] << 8;
  const std::uint32_t second = bytes[52 + 12] | bytes[52 + 13] << 8;
  PutU32(bytes, 36 + 12, second);
  PutU32(bytes, 52 + 12, first);
  EXPECT_EQ((Strings{"two/a", "one/b"}), List(bytes).entries);
}

// A test's name as part of a file name: a parameterised test's name holds "/".
std::string FileNamePart(std::string name) {
  std::replace(name.begin(), name.end(), '/', '_');
  return name;
}

// Gives each test its own temporary path from the run's seed and the test's name. Removing a file
// that was never written is not an error, so tests need not call Write.
class ArchiveFile : public ::testing::Test {
 protected:
  // Replaces earlier contents, so a test may call it repeatedly. The stream closes on return,
  // which flushes the data before the caller reads the file.
  std::string Write(const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path_, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path_.string();
  }
  void TearDown() override { std::filesystem::remove(path_); }
  std::filesystem::path path_ =
      std::filesystem::temp_directory_path() /
      ("rmf_archive_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
       FileNamePart(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".bsa");
};

// GoogleTest finds this by argument-dependent lookup and prints the case's description in place of
// its raw bytes.
void PrintTo(const Malformed& c, std::ostream* out) { *out << c.what; }

// WithParamInterface adds GetParam without bringing in a second Test base beside the fixture's.
class MalformedArchive : public ArchiveFile, public ::testing::WithParamInterface<Malformed> {};

// From memory and from a file alike.
TEST_P(MalformedArchive, ContributesNothing) {
  const Malformed& c = GetParam();
  const ArchiveListing listing = List(c.bytes);
  EXPECT_EQ(c.status, listing.status) << c.what;
  EXPECT_TRUE(listing.entries.empty()) << c.what;
  EXPECT_TRUE(ReadArchiveEntries(Write(c.bytes)).empty()) << c.what << ", read from a file";
}
INSTANTIATE_TEST_SUITE_P(ArchiveReader, MalformedArchive, ::testing::ValuesIn(MalformedArchives()),
                         [](const ::testing::TestParamInfo<Malformed>& tested) {
                           // GoogleTest needs unique names of letters, digits and underscores, so
                           // the descriptions in the table must stay distinct.
                           return testsupport::CaseName(tested.param.what);
                         });

// The extension must end the name, which drops "a.nif.dds" and "x.nifx". A bare ".NIF" still
// counts.
TEST_F(ArchiveFile, ReturnsOnlyMeshEntriesAfterLowerCasing) {
  const std::string path = Write(WriteArchive(
      {{"Meshes\\Foo", {"Helm.NIF", "a.nif.dds", "x.nifx", "NoDot", "plate_1.nif"}}, {"", {"top.nif", ".NIF"}}}));
  EXPECT_EQ((Strings{"meshes\\foo/helm.nif", "meshes\\foo/plate_1.nif", "top.nif", ".nif"}), ReadArchiveEntries(path));
}

TEST_F(ArchiveFile, UnreadableOrMalformedFilesGiveNothing) {
  EXPECT_TRUE(ReadArchiveEntries(path_.string()).empty());                                   // missing
  EXPECT_TRUE(ReadArchiveEntries(std::filesystem::temp_directory_path().string()).empty());  // a directory
  EXPECT_TRUE(ReadArchiveEntries("").empty());
  // Counts claiming gigabytes in a small file are refused before anything is allocated.
  auto bytes = WriteArchive({{"a", {"b.nif"}}});
  // At 16 bytes a record this file count claims 16 GiB, and the product would wrap to 0 in 32
  // bits.
  PutU32(bytes, 20, 0x40000000);
  EXPECT_TRUE(ReadArchiveEntries(Write(bytes)).empty());
  EXPECT_TRUE(ReadArchiveEntries(Write(WriteArchive({{"a", {"b.nif"}}}, 105))).empty());
}

}  // namespace
}  // namespace rmf
