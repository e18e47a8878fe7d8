/*
 * Changes the game's lists and forms at random on a thread of its own. The constructor first
 * records every form the lists can hold, then starts the thread, which makes one draw per pass
 * until it is stopped or reaches the plan's limit. The seed fixes the random sequence, not its
 * timing against other threads.
 */
#include "sim/game_writers.h"

#include <optional>
#include <random>

#include "sim/forms.h"

namespace rmf::sim {
namespace {

// Bounds that keep the lists near the sizes the tests give them while they change.
constexpr std::uint32_t kMaxListEntries = 64;
constexpr std::uint32_t kMaxSecondEntries = 8;
constexpr std::uint32_t kMaxNewForms = 4000;

std::set<const void*> InitiallyListed(const GameWriterPlan& plan) {
  std::set<const void*> listed(plan.entries.begin(), plan.entries.end());
  for (const ListForm* list : plan.lists)
    for (std::uint32_t i = 0; i < list->entries.count; ++i) listed.insert(list->entries.slots[i]);
  return listed;
}

}  // namespace

// The thread is the last member, so the plan, the set and both atomics exist before Run reads
// them.
GameWriter::GameWriter(GameWriterPlan plan)
    : plan_(std::move(plan)), everListed_(InitiallyListed(plan_)), thread_([this] { Run(); }) {}

GameWriter::~GameWriter() {
  stop_ = true;
  thread_.join();
}

void GameWriter::Run() {
  // Picking from an empty vector would take a remainder by zero.
  if (plan_.lists.empty() || plan_.entries.empty()) return;
  std::minstd_rand random(plan_.seed);
  auto pick = [&random](std::size_t size) { return static_cast<std::size_t>(random() % size); };
  std::uint32_t newForms = 0;
  std::vector<ListReferrerForm*> added;
  while (!stop_ && changes_ < plan_.maxChanges) {
    ListForm* list = plan_.lists[pick(plan_.lists.size())];
    void* entry = plan_.entries[pick(plan_.entries.size())];
    const unsigned action = static_cast<unsigned>(random() % 100);
    // A full list falls through to the removal below: a roll of 25 appends at 63 entries but
    // removes at 64.
    if (action < 40 && list->entries.count < kMaxListEntries) {
      ListAppend(list, entry);
    } else if (action < 70) {
      ListRemove(list, list->entries.count > 0 ? list->entries.slots[pick(list->entries.count)] : entry);
    } else if (action < 85) {
      std::optional<std::vector<std::uint32_t>> formIds;
      // Three times in four a new array of 0 to 8 IDs, repeats possible; otherwise no value, which
      // takes the array away.
      if (random() % 4 != 0) {
        formIds.emplace();
        for (std::size_t n = pick(kMaxSecondEntries + 1); n > 0; --n)
          formIds->push_back(static_cast<FormHead*>(plan_.entries[pick(plan_.entries.size())])->formId);
      }
      ListSetSecondArrayIds(list, formIds);
    } else if (newForms < kMaxNewForms && !plan_.referencedLists.empty()) {
      ListForm* referenced = plan_.referencedLists[pick(plan_.referencedLists.size())];
      added.push_back(CreateListReferrerForm(plan_.firstNewFormId + newForms++, 3, referenced));
    } else if (!added.empty()) {
      ListReferrerFormAddReference(added[pick(added.size())], added[pick(added.size())]);
    }
    ++changes_;
    std::this_thread::yield();
  }
}

}  // namespace rmf::sim
