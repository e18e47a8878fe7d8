// The list pass's own work, apart from game memory: per merged list a memo of its array and a set
// of its entries, and the merge of a source's entries into it, in order and without duplicates.
// The caller brings what touches the game: snapshots of the arrays, the append into the merged
// list's array and the form lookup (runtime/sync_thread.cpp in the plugin; plain arrays in the
// native benchmark and test).
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <vector>

namespace rmf {

namespace host {
struct Form;  // owned by the game; only pointers are kept and compared here
}

struct SourceMemo {
  std::vector<host::Form*> own;  // the source's own array when the last pass merged it
  bool merged = false;           // every entry of `own` was in the merged list after that merge
};

// What one pass leaves for the next about a merged list, so that a pass that finds nothing new
// costs a comparison of arrays rather than a set lookup per source entry. Trusted only while the
// list's own array is exactly what the last pass left: otherwise it is rebuilt from the array.
struct MergedListMemo {
  const void* list = nullptr;                     // the merged list; null while the memo is not whole
  std::vector<host::Form*> entries;               // the list's own array, kept equal to it by our appends
  std::unordered_set<const host::Form*> present;  // the same entries as a set: the presence test
  SourceMemo raceSource;
  SourceMemo addonSource;
};

// Appends `entry` to the merged list's own array; false when it could not, the array unchanged.
using AppendToMergedList = bool (*)(void* list, host::Form* entry);

// A merged list and how to append to it.
struct MergeTarget {
  void* list;
  AppendToMergedList append;
};

// The memo of the index-th merged list, `list`, checked against its own array `slots[0 .. count)`;
// when they differ it is built again from the array and nothing is assumed about the sources.
// Grows `memos` as needed.
MergedListMemo& MemoOfMergedList(std::vector<MergedListMemo>& memos, std::size_t index, const void* list,
                                 host::Form* const* slots, std::uint32_t count);

// Appends `entry` unless the merged list holds it. False when it is still missing (the append
// failed; a later pass tries again).
bool MergeEntry(MergedListMemo& memo, const MergeTarget& target, host::Form* entry);

// Merges a source's own entries, in order. `own` is a snapshot of the source's array; entries that
// are the same as when they were last merged in full are all in the merged list still, which has
// only grown since, so they are not looked up again. When the entries are merged, the snapshot
// becomes the memo's copy and `own` is left holding the previous one (a buffer to reuse).
void MergeOwnEntries(MergedListMemo& memo, SourceMemo& sourceMemo, const MergeTarget& target,
                     std::vector<host::Form*>& own);

}  // namespace rmf
