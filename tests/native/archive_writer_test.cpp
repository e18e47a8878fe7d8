#include "archive_writer/archive_writer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace rmf::testsupport {
namespace {

std::uint32_t U32At(const std::vector<std::uint8_t>& b, std::size_t at) {
  return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
         std::uint32_t{b[at + 3]} << 24;
}

// The byte layout a third-party reader expects, checked field by field on a small archive.
TEST(ArchiveWriter, LaysOutHeaderRecordsBlocksAndNames) {
  const auto bytes = WriteArchive({{"ab", {"x.nif", "y"}}, {"", {"z"}}}, 104);
  ASSERT_EQ(0, std::memcmp(bytes.data(), "BSA\0", 4));
  EXPECT_EQ(104u, U32At(bytes, 4));
  EXPECT_EQ(36u, U32At(bytes, 8));
  EXPECT_EQ(3u, U32At(bytes, 12) & 3u);
  EXPECT_EQ(2u, U32At(bytes, 16));   // folders
  EXPECT_EQ(3u, U32At(bytes, 20));   // files
  EXPECT_EQ(4u, U32At(bytes, 24));   // "ab\0" + "\0"
  EXPECT_EQ(10u, U32At(bytes, 28));  // "x.nif\0y\0z\0"
  // First folder block right after the two records, second after 1 + 3 + 2 * 16 bytes.
  EXPECT_EQ(2u, U32At(bytes, 36 + 8));
  EXPECT_EQ(68u + 10u, U32At(bytes, 36 + 12));
  EXPECT_EQ(1u, U32At(bytes, 52 + 8));
  EXPECT_EQ(68u + 36u + 10u, U32At(bytes, 52 + 12));
  EXPECT_EQ(3, bytes[68]);
  EXPECT_EQ(0, std::memcmp(&bytes[69], "ab\0", 3));
  EXPECT_EQ(1, bytes[104]);
  EXPECT_EQ(0, bytes[105]);
  const std::size_t names = 104 + 2 + 16;
  ASSERT_EQ(names + 10, bytes.size());
  EXPECT_EQ(0, std::memcmp(&bytes[names], "x.nif\0y\0z\0", 10));
}

TEST(ArchiveWriter, Version105UsesWideFolderRecords) {
  const auto bytes = WriteArchive({{"a", {"b"}}}, 105);
  EXPECT_EQ(105u, U32At(bytes, 4));
  EXPECT_EQ(36u + 24u + 2u, U32At(bytes, 36 + 16));  // 64-bit offset, biased by the 2 name bytes
  EXPECT_EQ(36u + 24u + 1u + 2u + 16u + 2u, bytes.size());
}

}  // namespace
}  // namespace rmf::testsupport
