/*
 * Merges source entries into a list without duplicates, skipping work that a memo shows is done.
 * MemoOfMergedList comes first and checks or rebuilds the memo; MergeOwnEntries then passes a
 * source's entries to MergeEntry, which appends and records the missing ones.
 */
#include "runtime/list_merge.h"

#include <cstring>

namespace rmf {
namespace {

bool SameEntries(const std::vector<host::Form*>& entries, host::Form* const* slots, std::uint32_t count) {
  // memcmp is skipped at zero, where either pointer may be null.
  return entries.size() == count && (count == 0 || std::memcmp(entries.data(), slots, count * sizeof(slots[0])) == 0);
}

}  // namespace

MergedListMemo& MemoOfMergedList(std::vector<MergedListMemo>& memos, std::size_t index, const void* list,
                                 host::Form* const* slots, std::uint32_t count) {
  // Growing may move the memos, so references from earlier calls can dangle.
  if (memos.size() <= index) memos.resize(index + 1);
  MergedListMemo& memo = memos[index];
  if (slots == nullptr) count = 0;
  if (memo.list == list && SameEntries(memo.entries, slots, count)) return memo;
  memo.list = nullptr;  // until the memo is whole again: running out of memory here leaves it unused
  memo.raceSource = SourceMemo{};
  memo.addonSource = SourceMemo{};
  memo.entries.assign(slots, slots + count);
  memo.present = std::unordered_set<const host::Form*>(memo.entries.begin(), memo.entries.end());
  memo.list = list;
  return memo;
}

bool MergeEntry(MergedListMemo& memo, const MergeTarget& target, host::Form* entry) {
  if (memo.present.contains(entry)) return true;
  if (!target.append(target.list, entry)) return false;
  memo.list = nullptr;  // not whole until both copies hold the entry
  memo.entries.push_back(entry);
  memo.present.insert(entry);
  memo.list = target.list;
  return true;
}

void MergeOwnEntries(MergedListMemo& memo, SourceMemo& sourceMemo, const MergeTarget& target,
                     std::vector<host::Form*>& own) {
  if (sourceMemo.merged && own == sourceMemo.own) return;
  sourceMemo.merged = false;
  bool all = true;
  // MergeEntry stands left of &&, so one failed append does not stop the rest.
  for (host::Form* entry : own) all = MergeEntry(memo, target, entry) && all;
  // Kept even after a failure: `merged` then stays false, which forces a full retry.
  own.swap(sourceMemo.own);
  sourceMemo.merged = all;
}

}  // namespace rmf
