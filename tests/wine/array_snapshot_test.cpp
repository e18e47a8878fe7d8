// The background pass's copy of a game array that the game may change or free meanwhile: what is
// copied, and that a fault in either read gives a failed snapshot rather than a crash.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <vector>

#include "runtime/array_snapshot.h"

namespace rmf::test {
namespace {

// A page that holds a slot pointer and a count, and a page that faults on any read.
class ArraySnapshot : public ::testing::Test {
 protected:
  void SetUp() override {
    unreadable_ = VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_NOACCESS);
    ASSERT_NE(unreadable_, nullptr);
  }
  void TearDown() override { VirtualFree(unreadable_, 0, MEM_RELEASE); }
  void* unreadable_ = nullptr;
};

TEST_F(ArraySnapshot, CopiesTheSlotsTheHeaderNamesAndNothingForAnEmptyArray) {
  std::uint32_t storage[] = {7, 8, 9, 10};
  std::uint32_t* slots = storage;
  std::uint32_t count = 3;
  std::vector<std::uint32_t> copy = {1, 2, 3, 4, 5};
  ASSERT_TRUE(SnapshotArray(&slots, &count, copy));
  EXPECT_EQ(copy, (std::vector<std::uint32_t>{7, 8, 9}));

  count = 0;
  ASSERT_TRUE(SnapshotArray(&slots, &count, copy));
  EXPECT_TRUE(copy.empty());
  slots = nullptr;
  count = 3;
  copy = {1};
  ASSERT_TRUE(SnapshotArray(&slots, &count, copy)) << "a null array is an empty one";
  EXPECT_TRUE(copy.empty());
}

TEST_F(ArraySnapshot, AReadOfFreedMemoryFailsTheSnapshot) {
  std::vector<std::uint32_t> copy;
  // The slots lie in memory the game has freed.
  std::uint32_t* slots = static_cast<std::uint32_t*>(unreadable_);
  std::uint32_t count = 2;
  EXPECT_FALSE(SnapshotArray(&slots, &count, copy));
  // The header itself lies there (a list's second array, held behind a pointer).
  auto* const* slotsField = static_cast<std::uint32_t* const*>(unreadable_);
  const auto* countField = static_cast<const std::uint32_t*>(unreadable_) + 1;
  EXPECT_FALSE(SnapshotArray(slotsField, countField, copy));
  ArrayHeader header;
  EXPECT_FALSE(ReadArrayHeader(reinterpret_cast<const void* const*>(slotsField), countField, header));
  std::uint32_t word = 0;
  EXPECT_FALSE(CopyGameMemory(&word, unreadable_, sizeof word));
}

}  // namespace
}  // namespace rmf::test
