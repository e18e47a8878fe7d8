#include "runtime/sync_thread.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "host/host_array.h"
#include "runtime/array_snapshot.h"
#include "runtime/list_merge.h"
#include "setup/setup_tables.h"

namespace rmf {
namespace {

constexpr std::uint32_t kListReferrerKind = 3;
constexpr int kPassAttempts = 10;
constexpr int kListTotalAttempts = 4;

template <class T>
T LoadShared(T& field) {
  return std::atomic_ref<T>(field).load(std::memory_order_acquire);
}

std::vector<MergedListMemo> g_mergedListMemos;
std::vector<host::Form*> g_snapshot;  // reused for each source's own array

// Only this thread writes the merged lists, but game threads read them while it appends.
bool AppendToMergedListArray(void* list, host::Form* entry) {
  return AppendToSharedHostArray(static_cast<host::ListForm*>(list)->entries, entry);
}

// The source's own entries, then those a script added at run time: the second array holds their
// form IDs, which the game resolves through its form lookup. Game threads may change both while
// we read them, so each is read as a snapshot; false abandons the pass.
bool MergeSource(const MergeTarget& target, MergedListMemo& memo, SourceMemo& sourceMemo, host::ListForm* source) {
  if (source == nullptr) return true;
  std::vector<host::Form*>& own = g_snapshot;
  if (!SnapshotArray(&source->entries.slots, &source->entries.count, own)) return false;
  MergeOwnEntries(memo, sourceMemo, target, own);
  const host::ListSecondArray* second = LoadShared(source->second);
  if (second == nullptr) return true;
  std::vector<std::uint32_t> formIds;
  if (!SnapshotArray(&second->formIds, &second->count, formIds)) return false;
  // The array must still be the list's: a removed one may have been freed before we read it.
  if (LoadShared(source->second) != second) return false;
  for (std::uint32_t formId : formIds)
    if (host::Form* form = host::LookupFormById(formId)) MergeEntry(memo, target, form);
  return true;
}

bool MergeLists() {
  const std::size_t count = g_raceModLists.size();
  for (std::size_t i = 0; i < count && i < g_addonModLists.size() && i < g_mergedLists.size(); ++i) {
    host::ListForm* merged = g_mergedLists[i];
    if (merged == nullptr) continue;
    const MergeTarget target{merged, &AppendToMergedListArray};
    MergedListMemo& memo = MemoOfMergedList(g_mergedListMemos, i, merged, merged->entries.slots, merged->entries.count);
    if (!MergeSource(target, memo, memo.raceSource, g_raceModLists[i]) ||
        !MergeSource(target, memo, memo.addonSource, g_addonModLists[i]))
      return false;
  }
  return true;
}

bool CollectListReferrers() {
  const host::DataHandler* dataHandler = g_dataHandler;
  if (dataHandler == nullptr) return true;
  std::vector<host::Form*> forms;
  if (!SnapshotArray(&dataHandler->forms.slots, &dataHandler->forms.count, forms)) return false;
  std::vector<host::Form*> references;
  for (host::Form* form : forms) {
    if (form == nullptr) continue;
    auto* candidate = reinterpret_cast<host::ListReferrerForm*>(form);
    if (candidate->kind != kListReferrerKind || host::LoadIndexOf(form) == g_addonModIndex) continue;
    g_listReferrers.insert(form);
    if (!SnapshotArray(&candidate->references.slots, &candidate->references.count, references)) return false;
    for (host::Form* reference : references)
      if (reference != nullptr) g_listReferrers.insert(reference);
  }
  return true;
}

// False when a game thread changed a list reference between our read and our store: its change
// stays, and the pass reports itself incomplete so that the next one looks at the form again.
bool RedirectListReferences() {
  bool allSeen = true;
  for (host::Form* member : g_listReferrers) {
    auto* referrer = reinterpret_cast<host::ListReferrerForm*>(member);
    host::ListForm* current = LoadShared(referrer->listReference);
    // A form without a list keeps it: matching it against an absent add-on list would hand it a
    // merged list it never had.
    if (current == nullptr) continue;
    for (std::size_t j = 0; j < g_addonModLists.size() && j < g_mergedLists.size(); ++j) {
      if (g_addonModLists[j] != current) continue;
      // Never swap a list for an empty entry: the form would lose its list. The aligned
      // compare-exchange is still one 32-bit store for every reader, and only when the reference
      // is still the one we read.
      if (g_mergedLists[j] != nullptr &&
          !std::atomic_ref<host::ListForm*>(referrer->listReference)
               .compare_exchange_strong(current, g_mergedLists[j], std::memory_order_release,
                                        std::memory_order_relaxed))
        allSeen = false;
      break;
    }
  }
  return allSeen;
}

}  // namespace

void ResetListPassMemory() {
  g_mergedListMemos.clear();
  g_snapshot.clear();
}

std::uint32_t ListTotal(const host::ListForm& list) {
  auto& shared = const_cast<host::ListForm&>(list);
  const std::uint32_t own = LoadShared(shared.entries.count);
  // The second array may be replaced or removed, and freed, by the game while we read its count:
  // its count counts only when the array was still the list's after the read (else read again, so
  // that the poll sees a total the list had rather than a change that never happened).
  for (int attempt = 0; attempt < kListTotalAttempts; ++attempt) {
    const host::ListSecondArray* second = LoadShared(shared.second);
    if (second == nullptr) return own;
    ArrayHeader header;
    if (ReadArrayHeader(reinterpret_cast<const void* const*>(&second->formIds), &second->count, header) &&
        LoadShared(shared.second) == second)
      return own + header.count;
  }
  return own;  // a game thread that keeps replacing the array: the next poll reads it again
}

bool SyncLists() {
  if (!MergeLists() || !CollectListReferrers()) return false;
  return RedirectListReferences();
}

namespace {

void WaitForSettledChange(const host::ListForm& watched) {
  std::uint32_t base = ListTotal(watched);
  while (ListTotal(watched) == base) std::this_thread::sleep_for(kPollInterval);
  for (std::uint32_t total = ListTotal(watched); total != base; total = ListTotal(watched)) {
    base = total;
    std::this_thread::sleep_for(kSettleTime);
  }
}

}  // namespace

void SyncThreadMain() noexcept {
  const host::ListForm* watched = g_watchedList;
  if (watched == nullptr) return;
  for (;;) {
    WaitForSettledChange(*watched);
    // A pass abandoned because a game thread changed an array under it is done again a poll
    // later, a bounded number of times; after that the next settled change brings it back.
    for (int attempt = 0; attempt < kPassAttempts; ++attempt) {
      try {
        if (SyncLists()) break;
      } catch (...) {
        break;  // out of memory in our own tables: the next settled change tries again
      }
      std::this_thread::sleep_for(kPollInterval);
    }
  }
}

void StartSyncThread() {
  if (g_watchedList == nullptr) return;
  std::thread(&SyncThreadMain).detach();
}

}  // namespace rmf
