/*
 * Turns the scrambled literals back into plain text and checks the result, then checks that
 * EqualsLiteral accepts the exact text and rejects near misses. The tests share no state. Apart
 * from RMF_KEYWORD_COMPANION the expected names are spelled out here, so renaming a literal means
 * changing its test too.
 */
#include <gtest/gtest.h>

#include "host/literals.h"

namespace rmf {
namespace {

TEST(Literals, DescrambleGivesThePlainNamesAndIsItsOwnInverse) {
  EXPECT_EQ(DescrambleLiteral(lit::kWatchedMenu), "Main Menu");
  EXPECT_EQ(DescrambleLiteral(lit::kMeshFolder), "meshes");
  EXPECT_EQ(DescrambleLiteral(lit::kArchiveListSetting), "sResourceArchiveList");
  EXPECT_EQ(DescrambleLiteral(lit::kArchiveListSettingWithSection), "sResourceArchiveList:Archive");
  // 21 characters: the last one uses key character 0 again.
  const std::string keyword = DescrambleLiteral(lit::kKeywordCompanion);
  ASSERT_EQ(keyword.size(), 21u);
  EXPECT_EQ(keyword, RMF_KEYWORD_COMPANION);
  // The stored byte is the plain one XORed with the complement of its key character, here number
  // 20 % 20 = 0.
  EXPECT_EQ(static_cast<unsigned char>(lit::kKeywordCompanion.bytes[20]),
            static_cast<unsigned char>(keyword[20] ^ static_cast<char>(~kScrambleKey[0])));
  const std::string twice = DescrambleLiteral(keyword.data(), keyword.size());
  EXPECT_EQ(0, twice.compare(0, 21, lit::kKeywordCompanion.bytes.data(), 21));
  EXPECT_EQ(DescrambleLiteral(nullptr, 0), "");
}

// The comparison in scrambled form agrees with comparing the plain text, at every length and past
// the key's 20 characters.
TEST(Literals, EqualsLiteralIsThePlainComparison) {
  EXPECT_TRUE(EqualsLiteral("Default", lit::kDefaultGroup));
  EXPECT_TRUE(EqualsLiteral(RMF_KEYWORD_COMPANION, lit::kKeywordCompanion));
  for (const char* other : {"default", "Defaul", "Defaultt", "", "Dxfault", "Defaulu"})
    EXPECT_FALSE(EqualsLiteral(other, lit::kDefaultGroup)) << other;
  std::string last = RMF_KEYWORD_COMPANION;
  // Flips one bit of the 21st character, so a comparison that stopped at the key's length would
  // fail here.
  last.back() ^= 1;
  EXPECT_FALSE(EqualsLiteral(last, lit::kKeywordCompanion));
}

TEST(Literals, StoredBytesDifferFromThePlainText) {
  const std::string plain = "Main Menu";
  EXPECT_NE(0, plain.compare(0, 9, lit::kWatchedMenu.bytes.data(), 9));
}

}  // namespace
}  // namespace rmf
