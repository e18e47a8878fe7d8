#include "runtime/sync_thread.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "plugin/globals.h"
#include "plugin/host_array.h"
#include "setup/setup_tables.h"

namespace rmf {
namespace {

constexpr auto kPollInterval = std::chrono::seconds(1);
constexpr auto kSettleTime = std::chrono::seconds(3);
constexpr std::uint32_t kCollectedKind = 3;

template <class T>
T LoadShared(T& field) {
  return std::atomic_ref<T>(field).load(std::memory_order_acquire);
}

bool MergedListHolds(const host::ListForm& merged, const host::Form* entry) {
  const std::uint32_t count = merged.entries.count;
  for (std::uint32_t i = 0; i < count; ++i)
    if (merged.entries.slots[i] == entry) return true;
  return false;
}

void MergeEntry(host::ListForm& merged, host::Form* entry) {
  // A failed append leaves the entry out; a later pass tries again.
  if (!MergedListHolds(merged, entry)) AppendToSharedHostArray(merged.entries, entry);
}

// The source's own entries, then those a script added at run time: the second array holds their
// form IDs, which the game resolves through its form lookup.
void MergeSource(host::ListForm& merged, host::ListForm* source) {
  if (source == nullptr) return;
  const host::HostArray<host::Form>& own = source->entries;
  const std::uint32_t ownCount = LoadShared(source->entries.count);
  if (own.slots != nullptr)
    for (std::uint32_t j = 0; j < ownCount; ++j) MergeEntry(merged, own.slots[j]);
  const host::ListSecondArray* second = LoadShared(source->second);
  if (second == nullptr || second->formIds == nullptr) return;
  const std::uint32_t secondCount = second->count;
  for (std::uint32_t j = 0; j < secondCount; ++j)
    if (host::Form* form = host::LookupFormById(second->formIds[j])) MergeEntry(merged, form);
}

void MergeLists() {
  const std::size_t count = g_raceModLists.size();
  for (std::size_t i = 0; i < count && i < g_addonModLists.size() && i < g_mergedLists.size(); ++i) {
    host::ListForm* merged = g_mergedLists[i];
    if (merged == nullptr) continue;
    MergeSource(*merged, g_raceModLists[i]);
    MergeSource(*merged, g_addonModLists[i]);
  }
}

void CollectListReferrers() {
  const host::DataHandler* dataHandler = g_dataHandler;
  if (dataHandler == nullptr || dataHandler->forms.slots == nullptr) return;
  const std::uint32_t count = dataHandler->forms.count;
  for (std::uint32_t k = 0; k < count; ++k) {
    host::Form* form = dataHandler->forms.slots[k];
    if (form == nullptr) continue;
    auto* candidate = reinterpret_cast<host::ListReferrerForm*>(form);
    if (candidate->kind != kCollectedKind || host::LoadIndexOf(form) == g_addonModIndex) continue;
    g_listReferrers.insert(form);
    const host::HostArray<host::Form>& references = candidate->references;
    if (references.slots == nullptr) continue;
    for (std::uint32_t r = 0; r < references.count; ++r)
      if (host::Form* reference = references.slots[r]) g_listReferrers.insert(reference);
  }
}

void RedirectListReferences() {
  for (host::Form* member : g_listReferrers) {
    auto* referrer = reinterpret_cast<host::ListReferrerForm*>(member);
    const host::ListForm* current = LoadShared(referrer->listReference);
    // A form without a list keeps it: matching it against an absent add-on list would hand it a
    // merged list it never had.
    if (current == nullptr) continue;
    for (std::size_t j = 0; j < g_addonModLists.size() && j < g_mergedLists.size(); ++j) {
      if (g_addonModLists[j] != current) continue;
      // Never swap a list for an empty entry: the form would lose its list.
      if (g_mergedLists[j] != nullptr)
        std::atomic_ref<host::ListForm*>(referrer->listReference).store(g_mergedLists[j], std::memory_order_release);
      break;
    }
  }
}

}  // namespace

std::uint32_t ListTotal(const host::ListForm& list) {
  auto& shared = const_cast<host::ListForm&>(list);
  std::uint32_t total = LoadShared(shared.entries.count);
  if (const host::ListSecondArray* second = LoadShared(shared.second)) total += second->count;
  return total;
}

void SyncLists() {
  MergeLists();
  CollectListReferrers();
  RedirectListReferences();
}

void SyncThreadMain() noexcept {
  const host::ListForm* watched = g_watchedList;
  if (watched == nullptr) return;
  for (;;) {
    std::uint32_t base = ListTotal(*watched);
    while (ListTotal(*watched) == base) std::this_thread::sleep_for(kPollInterval);
    for (std::uint32_t total = ListTotal(*watched); total != base; total = ListTotal(*watched)) {
      base = total;
      std::this_thread::sleep_for(kSettleTime);
    }
    try {
      SyncLists();
    } catch (...) {
      // Out of memory in our own tables: the next settled change tries again.
    }
  }
}

void StartSyncThread() {
  if (g_watchedList == nullptr) return;
  std::thread(&SyncThreadMain).detach();
}

}  // namespace rmf
