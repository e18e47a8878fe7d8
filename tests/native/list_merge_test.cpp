// The list pass's merge on plain arrays: each pass leaves the merged list holding what it held,
// then every source entry it lacked, in the sources' order, each once; an entry whose append
// failed is merged by a later pass; a pass that finds nothing new appends nothing; a merged list
// changed behind the memo's back is taken as it now is.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/list_merge.h"

namespace rmf {
namespace {

// Distinct addresses standing for forms; never dereferenced.
host::Form* F(int n) {
  static char forms[64];
  return reinterpret_cast<host::Form*>(&forms[n]);
}

std::vector<host::Form*> Forms(const std::vector<int>& numbers) {
  std::vector<host::Form*> forms;
  for (int n : numbers) forms.push_back(F(n));
  return forms;
}

struct FakeList {
  std::vector<host::Form*> entries;
  int failuresLeft = 0;  // this many appends fail before any succeeds again
  int appends = 0;
};

bool AppendToFake(void* list, host::Form* entry) {
  auto& fake = *static_cast<FakeList*>(list);
  if (fake.failuresLeft > 0) {
    --fake.failuresLeft;
    return false;
  }
  fake.entries.push_back(entry);
  ++fake.appends;
  return true;
}

// One merged list's share of a pass, as the background pass makes it.
void Pass(std::vector<MergedListMemo>& memos, FakeList& merged, const std::vector<int>& race,
          const std::vector<int>& addon) {
  const MergeTarget target{&merged, &AppendToFake};
  MergedListMemo& memo =
      MemoOfMergedList(memos, 0, &merged, merged.entries.data(), static_cast<std::uint32_t>(merged.entries.size()));
  std::vector<host::Form*> own = Forms(race);
  MergeOwnEntries(memo, memo.raceSource, target, own);
  own = Forms(addon);
  MergeOwnEntries(memo, memo.addonSource, target, own);
}

TEST(ListMerge, KeepsOrderAddsEachMissingEntryOnceAndLosesNothing) {
  struct Case {
    std::string name;
    std::vector<int> before, race, addon, after;
  };
  const Case cases[] = {
      {"into an empty list", {}, {1, 2, 3}, {4, 5}, {1, 2, 3, 4, 5}},
      {"sources overlap", {}, {1, 2, 3}, {3, 2, 4}, {1, 2, 3, 4}},
      {"a source repeats an entry", {}, {1, 1, 2, 1}, {2, 3, 3}, {1, 2, 3}},
      {"the list held some already, out of order", {5, 2}, {1, 2, 3}, {5, 6}, {5, 2, 1, 3, 6}},
      {"the list held everything", {3, 1, 2}, {1, 2}, {3}, {3, 1, 2}},
      {"empty sources", {7}, {}, {}, {7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<MergedListMemo> memos;
    FakeList merged{Forms(c.before)};
    Pass(memos, merged, c.race, c.addon);
    EXPECT_EQ(merged.entries, Forms(c.after));
    ASSERT_EQ(memos.size(), 1u);
    EXPECT_EQ(memos[0].entries, merged.entries);
    EXPECT_EQ(memos[0].present.size(), merged.entries.size());
    EXPECT_EQ(memos[0].list, &merged);

    // Nothing new: the next pass appends nothing and changes nothing.
    const int appends = merged.appends;
    Pass(memos, merged, c.race, c.addon);
    EXPECT_EQ(merged.appends, appends);
    EXPECT_EQ(merged.entries, Forms(c.after));
  }
}

TEST(ListMerge, AnEntryWhoseAppendFailedIsMergedByALaterPass) {
  std::vector<MergedListMemo> memos;
  FakeList merged;
  merged.failuresLeft = 1;  // the first append fails: entry 1 stays out, the rest go in
  Pass(memos, merged, {1, 2}, {3});
  EXPECT_EQ(merged.entries, Forms({2, 3}));
  EXPECT_FALSE(memos[0].raceSource.merged);
  EXPECT_TRUE(memos[0].addonSource.merged);

  // The sources are unchanged, but the race source was not merged in full: it is merged again.
  Pass(memos, merged, {1, 2}, {3});
  EXPECT_EQ(merged.entries, Forms({2, 3, 1}));
  EXPECT_TRUE(memos[0].raceSource.merged);
}

TEST(ListMerge, AListChangedBehindTheMemoIsTakenAsItNowIs) {
  std::vector<MergedListMemo> memos;
  FakeList merged;
  Pass(memos, merged, {1, 2, 3}, {4});
  // Someone else removed an entry and added another: the memo no longer matches the array, so
  // nothing the last pass remembered is trusted and the removed entry is merged again.
  merged.entries = Forms({1, 3, 4, 9});
  Pass(memos, merged, {1, 2, 3}, {4});
  EXPECT_EQ(merged.entries, Forms({1, 3, 4, 9, 2}));
  EXPECT_EQ(memos[0].entries, merged.entries);

  // A source that changed is looked at again even while the merged list is as the memo says.
  Pass(memos, merged, {1, 2, 3, 5}, {4});
  EXPECT_EQ(merged.entries, Forms({1, 3, 4, 9, 2, 5}));
}

TEST(ListMerge, EachMergedListHasItsOwnMemo) {
  std::vector<MergedListMemo> memos;
  FakeList first, second;
  const MergeTarget targets[] = {{&first, &AppendToFake}, {&second, &AppendToFake}};
  FakeList* lists[] = {&first, &second};
  for (std::size_t i : {1u, 0u}) {
    MergedListMemo& memo = MemoOfMergedList(memos, i, lists[i], lists[i]->entries.data(),
                                            static_cast<std::uint32_t>(lists[i]->entries.size()));
    std::vector<host::Form*> own = Forms({static_cast<int>(i), 10});
    MergeOwnEntries(memo, memo.raceSource, targets[i], own);
  }
  EXPECT_EQ(first.entries, Forms({0, 10}));
  EXPECT_EQ(second.entries, Forms({1, 10}));
  ASSERT_EQ(memos.size(), 2u);
  EXPECT_EQ(memos[0].list, &first);
  EXPECT_EQ(memos[1].list, &second);
}

}  // namespace
}  // namespace rmf
