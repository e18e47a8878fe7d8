// The background pass stopped at each of its accesses to game memory, and a game thread's change
// (to an array, or to a form's list reference) applied at that very moment: one access and one
// change per run, every access of one pass against every change that fits it, each run
// deterministic. The game heap hands a freed block to the next
// allocation of its size, so a reader that kept a pointer may find another array's contents there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "runtime/sync_thread.h"
#include "setup/setup_tables.h"
#include "sim/game_array.h"
#include "sim/checks/read_trap.h"
#include "tests/wine/plugin_state.h"
#include "tests/wine/seh_guard.h"

namespace rmf::test {
namespace {

using sim::ListForm;
using sim::ListReferrerForm;

constexpr std::uint8_t kAddonModIndex = 3;

// What a watched block belongs to: a list (own array and second array), the data handler (its
// form array) or a collected form (its reference array); and which block of it.
enum class OwnerKind { List, DataHandler, ListReferrer };
enum class Part { Object, Slots, SecondHeader, SecondIds };
constexpr int kParts = 4;

struct Owner {
  OwnerKind kind;
  std::string name;
  void* object;
  void* spare;  // what the changes add to its own array: never held by it before
};

sim::HostArray& OwnArray(const Owner& owner) {
  switch (owner.kind) {
    case OwnerKind::List:
      return static_cast<ListForm*>(owner.object)->entries;
    case OwnerKind::DataHandler:
      return static_cast<sim::DataHandler*>(owner.object)->forms;
    case OwnerKind::ListReferrer:
      break;
  }
  return static_cast<ListReferrerForm*>(owner.object)->references;
}

std::uint32_t IdOf(const void* form) { return static_cast<const sim::FormHead*>(form)->formId; }

// Two indices of companion lists, as the setup leaves its tables for them (more indices would
// only repeat the same accesses), a data handler whose form array holds collected forms, and
// forms that no list or array holds: what a reused block is filled with.
struct WalkGame {
  std::vector<Owner> owners;
  std::vector<ListForm*> raceLists, addonLists, mergedLists;
  ListForm* watched = nullptr;
  ListForm* bystander = nullptr;     // not a companion list: takes reused second arrays
  ListForm* gamesOwnList = nullptr;  // not a companion list: what the game may point a form at
  // The form whose list reference the game changed during the pass, and what it set.
  ListReferrerForm* repointed = nullptr;
  ListForm* repointedTo = nullptr;
  std::vector<std::pair<ListReferrerForm*, ListForm*>> addonListOf;  // each walked form's add-on list
  std::vector<void*> strangers;  // collected forms nothing holds, pointing at an add-on list
  std::vector<void*> reused;     // blocks other arrays took from the heap
};

std::vector<void*> Forms(std::uint32_t firstId, int count) {
  std::vector<void*> forms;
  for (int i = 0; i < count; ++i) forms.push_back(sim::CreateGenericForm(firstId + static_cast<std::uint32_t>(i)));
  return forms;
}

ListForm* MakeList(std::uint32_t id, const std::vector<void*>& own, std::uint32_t capacity,
                   const std::optional<std::vector<void*>>& second) {
  ListForm* list = sim::CreateList(id);
  for (void* entry : own) sim::ListAppend(list, entry);
  if (capacity > 0) sim::GameArraySetCapacity(list->entries, capacity);
  if (second) sim::ListSetSecondArray(list, second);
  return list;
}

WalkGame BuildWalkGame() {
  WalkGame g;
  const std::vector<void*> listed = Forms(FormId(1, 0x100), 10);
  g.raceLists = {MakeList(FormId(2, 0x10), {listed[0], listed[1], listed[2]}, 6, std::vector{listed[3], listed[4]}),
                 MakeList(FormId(2, 0x11), {listed[7]}, 2, std::nullopt)};
  g.addonLists = {MakeList(FormId(3, 0x10), {listed[1], listed[5]}, 4, std::vector{listed[6]}),
                  MakeList(FormId(3, 0x11), {}, 0, std::nullopt)};
  g.mergedLists = {sim::CreateList(FormId(0xFF, 0x900)), sim::CreateList(FormId(0xFF, 0x901))};
  g.watched = MakeList(FormId(1, 0x20), {listed[0], listed[1]}, 4, std::vector{listed[2], listed[3]});
  g.bystander = sim::CreateList(FormId(1, 0x21));
  g.gamesOwnList = sim::CreateList(FormId(1, 0x22));
  for (std::uint32_t i = 0; i < 4; ++i)
    g.strangers.push_back(sim::CreateListReferrerFormOutsideArray(FormId(1, 0x300 + i), 3, g.addonLists[0]));

  ListReferrerForm* referenced = sim::CreateListReferrerFormOutsideArray(FormId(1, 0x200), 3, g.addonLists[1]);
  ListReferrerForm* collected = sim::CreateListReferrerForm(FormId(1, 0x201), 3, g.addonLists[0], {referenced});
  sim::CreateListReferrerForm(FormId(kAddonModIndex, 0x202), 3, g.addonLists[0]);  // the add-on's own: not collected
  sim::DataHandler* dataHandler = sim::CurrentDataHandler();
  sim::GameArraySetCapacity(dataHandler->forms, dataHandler->forms.count + 2);
  sim::GameArraySetCapacity(collected->references, 3);
  void* spareCollected = sim::CreateListReferrerFormOutsideArray(FormId(1, 0x203), 3, g.addonLists[1]);
  void* spareReference = sim::CreateListReferrerFormOutsideArray(FormId(1, 0x204), 3, g.addonLists[0]);

  for (int i = 0; i < 2; ++i) {
    g.owners.push_back({OwnerKind::List, "race list " + std::to_string(i), g.raceLists[i], listed[8]});
    g.owners.push_back({OwnerKind::List, "add-on list " + std::to_string(i), g.addonLists[i], listed[9]});
  }
  g.owners.push_back({OwnerKind::DataHandler, "data handler", dataHandler, spareCollected});
  g.owners.push_back({OwnerKind::ListReferrer, "collected form", collected, spareReference});
  g.owners.push_back({OwnerKind::ListReferrer, "referenced form", referenced, spareReference});
  g.addonListOf = {{collected, g.addonLists[0]}, {referenced, g.addonLists[1]}};

  ResetPluginState();
  for (std::size_t i = 0; i < g.mergedLists.size(); ++i) {
    g_raceModLists.push_back(Host<host::ListForm>(g.raceLists[i]));
    g_addonModLists.push_back(Host<host::ListForm>(g.addonLists[i]));
    g_mergedLists.push_back(Host<host::ListForm>(g.mergedLists[i]));
  }
  g_addonModIndex = kAddonModIndex;
  g_watchedList = Host<host::ListForm>(g.watched);
  return g;
}

std::vector<sim::WatchedBlock> WatchedBlocks(const std::vector<Owner>& owners) {
  std::vector<sim::WatchedBlock> blocks;
  for (std::size_t o = 0; o < owners.size(); ++o) {
    const Owner& owner = owners[o];
    const int tag = static_cast<int>(o) * kParts;
    const std::size_t objectSize = owner.kind == OwnerKind::List          ? sizeof(ListForm)
                                   : owner.kind == OwnerKind::DataHandler ? sizeof(sim::DataHandler)
                                                                          : sizeof(ListReferrerForm);
    blocks.push_back({owner.object, objectSize, tag + static_cast<int>(Part::Object)});
    const sim::HostArray& own = OwnArray(owner);
    if (own.slots != nullptr) blocks.push_back({own.slots, own.capacity * 4u, tag + static_cast<int>(Part::Slots)});
    if (owner.kind != OwnerKind::List) continue;
    if (const sim::ListSecondArray* second = static_cast<ListForm*>(owner.object)->second) {
      blocks.push_back({second, sizeof(*second), tag + static_cast<int>(Part::SecondHeader)});
      blocks.push_back({second->formIds, second->capacity * 4u, tag + static_cast<int>(Part::SecondIds)});
    }
  }
  return blocks;
}

// What was read, by the kind of owner, the block and the offset in it.
std::string ReadKind(OwnerKind kind, Part part, std::size_t offset, bool write) {
  switch (part) {
    case Part::Slots:
      return kind == OwnerKind::List          ? "list slots"
             : kind == OwnerKind::DataHandler ? "form array slots"
                                              : "reference slots";
    case Part::SecondHeader:
      return offset == 0 ? "second array ID pointer" : offset == 8 ? "second array count" : "second array header";
    case Part::SecondIds:
      return "second array IDs";
    case Part::Object:
      break;
  }
  if (offset >= 0x0C && offset < 0x10) return "form ID";
  switch (kind) {
    case OwnerKind::List:
      return offset == 0x14   ? "list slot pointer"
             : offset == 0x1C ? "list count"
             : offset == 0x20 ? "second array pointer"
                              : "list";
    case OwnerKind::DataHandler:
      return offset == 0x98 ? "form array slot pointer" : offset == 0xA0 ? "form array count" : "data handler";
    case OwnerKind::ListReferrer:
      break;
  }
  return offset == 0x3C   ? "kind"
         : offset == 0x40 ? "reference slot pointer"
         : offset == 0x48 ? "reference count"
         : offset == 0x90 ? (write ? "list reference store" : "list reference")
                          : "collected form";
}

// ---- The game's changes --------------------------------------------------------------------------

enum class Target { OwnArray, SecondArray, ListReference };

struct Action {
  const char* name;
  Target target;
  void (*apply)(WalkGame& g, const Owner& owner);
};

// The old block goes to the next allocation of its size, an array of forms that nothing holds.
void HandToAnotherArray(WalkGame& g, void* old, std::size_t bytes) {
  auto** block = static_cast<void**>(sim::GameOwnedAllocate(bytes));
  for (std::size_t i = 0; i < bytes / 4; ++i) block[i] = g.strangers[i % g.strangers.size()];
  if (block != old) g.reused.push_back(nullptr);  // the heap did not hand it back: the run says so
  g.reused.push_back(block);
}

// The list's second array is removed and another list's new one takes both its blocks: the
// header, then IDs of forms nothing holds. With `anotherCount` the new header's count differs
// from the old one (one less), so that a stale read of it gives a count the list never had.
void RemoveSecondArrayIntoAnother(WalkGame& g, const Owner& o, bool anotherCount) {
  auto* list = static_cast<ListForm*>(o.object);
  const sim::ListSecondArray* old = list->second;
  if (old == nullptr) return;
  const std::uint32_t capacity = old->capacity;
  const std::uint32_t* oldIds = old->formIds;
  sim::ListSetSecondArray(list, std::nullopt);
  std::vector<std::uint32_t> ids;
  for (std::uint32_t i = 0; i < capacity; ++i) ids.push_back(IdOf(g.strangers[i % g.strangers.size()]));
  sim::ListSetSecondArrayIds(g.bystander, ids);
  sim::ListSecondArray* taken = g.bystander->second;
  if (taken != old || taken->formIds != oldIds) g.reused.push_back(nullptr);
  if (anotherCount && taken->count > 0) taken->count = taken->count - 1;
}

void Repoint(WalkGame& g, const Owner& owner, ListForm* to) {
  g.repointed = static_cast<ListReferrerForm*>(owner.object);
  g.repointedTo = to;
  sim::ListReferrerFormSetList(g.repointed, to);
}

const Action kActions[] = {
    {"append", Target::OwnArray, [](WalkGame&, const Owner& o) { sim::GameArrayAppend(OwnArray(o), o.spare); }},
    {"grow (old block freed)", Target::OwnArray,
     [](WalkGame&, const Owner& o) { sim::GameArraySetCapacity(OwnArray(o), OwnArray(o).capacity + 4); }},
    {"grow (old block reused)", Target::OwnArray,
     [](WalkGame& g, const Owner& o) {
       sim::HostArray& a = OwnArray(o);
       void* old = a.slots;
       const std::size_t bytes = a.capacity * 4u;
       sim::GameArraySetCapacity(a, a.capacity + 4);
       if (old != nullptr) HandToAnotherArray(g, old, bytes);
     }},
    {"remove the first", Target::OwnArray,
     [](WalkGame&, const Owner& o) {
       sim::HostArray& a = OwnArray(o);
       if (a.count > 0) sim::GameArrayRemove(a, a.slots[0]);
     }},
    {"lower the count in place", Target::OwnArray,
     [](WalkGame&, const Owner& o) {
       sim::HostArray& a = OwnArray(o);
       if (a.count > 0) a.count = a.count - 1;
     }},
    {"overwrite the first in place", Target::OwnArray,
     [](WalkGame&, const Owner& o) {
       sim::HostArray& a = OwnArray(o);
       if (a.count > 0) a.slots[0] = o.spare;
     }},
    {"free the block outright", Target::OwnArray,
     [](WalkGame&, const Owner& o) {
       sim::HostArray& a = OwnArray(o);
       void* old = a.slots;
       a.count = 0;
       a.capacity = 0;
       a.slots = nullptr;
       if (old != nullptr) sim::GameOwnedRetire(old);
     }},
    {"replace the second array", Target::SecondArray,
     [](WalkGame&, const Owner& o) {
       sim::ListSetSecondArray(static_cast<ListForm*>(o.object), std::vector<void*>{o.spare});
     }},
    {"remove the second array (freed)", Target::SecondArray,
     [](WalkGame&, const Owner& o) { sim::ListSetSecondArray(static_cast<ListForm*>(o.object), std::nullopt); }},
    {"remove the second array (blocks reused)", Target::SecondArray,
     [](WalkGame& g, const Owner& o) { RemoveSecondArrayIntoAnother(g, o, false); }},
    {"remove the second array (blocks reused, another count)", Target::SecondArray,
     [](WalkGame& g, const Owner& o) { RemoveSecondArrayIntoAnother(g, o, true); }},
    {"lower the second count in place", Target::SecondArray,
     [](WalkGame&, const Owner& o) {
       sim::ListSecondArray* second = static_cast<ListForm*>(o.object)->second;
       if (second != nullptr && second->count > 0) second->count = second->count - 1;
     }},
    // A game thread points the form at another list while the redirect has read the old one.
    {"point the form at a list of the game's", Target::ListReference,
     [](WalkGame& g, const Owner& o) { Repoint(g, o, g.gamesOwnList); }},
    {"point the form at the other add-on list", Target::ListReference,
     [](WalkGame& g, const Owner& o) {
       const auto* form = static_cast<const ListReferrerForm*>(o.object);
       Repoint(g, o,
               form->list == g.addonLists[1] || form->list == g.mergedLists[1] ? g.addonLists[0] : g.addonLists[1]);
     }},
};

bool Fits(const Action& action, OwnerKind kind, Part part) {
  if (action.target == Target::ListReference) return kind == OwnerKind::ListReferrer && part == Part::Object;
  if (action.target == Target::SecondArray)
    return kind == OwnerKind::List && (part == Part::Object || part == Part::SecondHeader || part == Part::SecondIds);
  return part == Part::Object || part == Part::Slots;
}

// ---- What the lists held ------------------------------------------------------------------------

using FormSet = std::set<const void*>;

FormSet Held(const ListForm* list) {
  FormSet held;
  for (void* entry : Entries(list->entries)) held.insert(entry);
  if (const sim::ListSecondArray* second = list->second)
    for (std::uint32_t i = 0; i < second->count; ++i)
      if (void* form = sim::FindFormById(second->formIds[i])) held.insert(form);
  return held;
}

// Per index, what the race companion's and the add-on companion's lists hold.
std::vector<FormSet> SourcesHeld(const WalkGame& g) {
  std::vector<FormSet> held;
  for (std::size_t i = 0; i < g.mergedLists.size(); ++i) {
    held.push_back(Held(g.raceLists[i]));
    held.back().merge(Held(g.addonLists[i]));
  }
  return held;
}

// The collected forms and their references: the forms whose list reference a pass redirects.
FormSet Collected() {
  FormSet forms;
  for (void* form : Entries(sim::CurrentDataHandler()->forms)) {
    const auto* collected = static_cast<const ListReferrerForm*>(form);
    if (collected->kind != 3 || IdOf(form) >> 24 == kAddonModIndex) continue;
    forms.insert(form);
    for (void* reference : Entries(collected->references)) forms.insert(reference);
  }
  return forms;
}

// ---- One run -------------------------------------------------------------------------------------

struct GameState {
  std::vector<FormSet> sources;
  FormSet collected;
  std::uint32_t watchedOwn = 0, watchedSecond = 0;
};

GameState StateOf(const WalkGame& g) {
  const sim::ListSecondArray* second = g.watched->second;
  return {SourcesHeld(g), Collected(), g.watched->entries.count, second != nullptr ? second->count : 0};
}

FormSet Intersection(const FormSet& a, const FormSet& b) {
  FormSet both;
  std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::inserter(both, both.end()));
  return both;
}

enum class Trapped { Pass, ListTotal };

struct Access {
  int tag;
  std::size_t offset;
  bool write;
  bool operator==(const Access&) const = default;
};

struct RunResult {
  std::vector<std::pair<OwnerKind, std::string>> owners;  // by tag / kParts
  std::vector<Access> accesses;                           // every access the trapped call made
  bool reached = false;                                   // the change was applied
  bool tookReadBlock = false;  // the change freed or moved the block being read at that moment
  std::optional<RaisedException> escaped;
  bool completed = false;
  std::uint32_t total = 0;  // of the watched list, when the trapped call is the list total
  std::vector<std::string> failures;
};

struct Call {
  Trapped what;
  RunResult* result;
};

void CallBody(void* context) {
  auto* call = static_cast<Call*>(context);
  if (call->what == Trapped::ListTotal) {
    call->result->total = ListTotal(*g_watchedList);
    return;
  }
  try {
    call->result->completed = SyncLists();
  } catch (...) {
    call->result->completed = false;
  }
}

// Whether the block the access read is still the owner's, in the same place.
bool StillOwned(const Owner& owner, Part part, const void* block) {
  const auto* list = static_cast<const ListForm*>(owner.object);
  switch (part) {
    case Part::Object:
      return true;
    case Part::Slots:
      return OwnArray(owner).slots == block;
    case Part::SecondHeader:
      return list->second == block;
    case Part::SecondIds:
      return list->second != nullptr && list->second->formIds == block;
  }
  return true;
}

// A form the pass redirects keeps no add-on list reference.
bool StillPointsAtAnAddonList(const WalkGame& g, const void* form) {
  const ListForm* list = static_cast<const ListReferrerForm*>(form)->list;
  return std::find(g.addonLists.begin(), g.addonLists.end(), list) != g.addonLists.end();
}

// The merged list of the add-on list `list`; `list` itself when it is none.
const ListForm* MergedFor(const WalkGame& g, const ListForm* list) {
  for (std::size_t i = 0; i < g.addonLists.size(); ++i)
    if (g.addonLists[i] == list) return g.mergedLists[i];
  return list;
}

// What a pass leaves: every merged list holds each entry once and only what its sources ever held
// (merging only adds); a completed pass holds what they held throughout and has redirected every
// form collected throughout; forms nothing collects keep their list; a list reference the game
// changed during the pass keeps the game's list (or its merged list, when the game chose an add-on
// list), and does so after the next pass too.
void CheckPass(const WalkGame& g, const std::vector<FormSet>& everHeld, const GameState& before, const GameState& after,
               bool completed, std::vector<std::string>& failures) {
  for (std::size_t i = 0; i < g.mergedLists.size(); ++i) {
    const std::vector<void*> merged = Entries(g.mergedLists[i]->entries);
    const FormSet held(merged.begin(), merged.end());
    if (held.size() != merged.size()) failures.push_back("merged list " + std::to_string(i) + " holds an entry twice");
    for (const void* entry : held)
      if (!everHeld[i].contains(entry))
        failures.push_back("merged list " + std::to_string(i) + " holds " + sim::NameOf(entry) +
                           ", which its sources never held");
    if (!completed) continue;
    for (const void* entry : Intersection(before.sources[i], after.sources[i]))
      if (!held.contains(entry))
        failures.push_back("a completed pass left out " + sim::NameOf(entry) + " of merged list " + std::to_string(i));
  }
  for (const void* stranger : g.strangers)
    if (static_cast<const ListReferrerForm*>(stranger)->list != g.addonLists[0])
      failures.push_back("the pass redirected " + sim::NameOf(stranger) + ", which nothing collected");
  if (g.repointed != nullptr && g.repointed->list != g.repointedTo && g.repointed->list != MergedFor(g, g.repointedTo))
    failures.push_back("the pass overwrote the game's change of " + sim::NameOf(g.repointed) + "'s list reference to " +
                       sim::NameOf(g.repointedTo) + " with " + sim::NameOf(g.repointed->list));
  if (!completed) return;
  for (const void* form : Intersection(before.collected, after.collected))
    if (StillPointsAtAnAddonList(g, form)) failures.push_back("a completed pass did not redirect " + sim::NameOf(form));
}

// The game as each run starts it: one quiet pass has merged what the lists held, then two lists
// gained an entry for the trapped call's pass to merge. With `at` set, `action` is applied at that
// access, and the run checks what the pass left, and that the next pass completes it.
RunResult RunOnce(Trapped what, std::optional<std::uint32_t> at, const Action* action) {
  sim::Reset();
  WalkGame g = BuildWalkGame();
  RunResult result;
  std::vector<FormSet> everHeld = SourcesHeld(g);
  if (!SyncLists()) result.failures.push_back("a quiet pass did not complete");
  sim::ListAppend(g.raceLists[1], sim::CreateGenericForm(FormId(1, 0x180)));
  sim::ListAppend(g.addonLists[0], sim::CreateGenericForm(FormId(1, 0x181)));
  // The game points both forms at add-on lists again, so that the pass reads and stores each one.
  for (const auto& [form, list] : g.addonListOf) sim::ListReferrerFormSetList(form, list);
  sim::SetBlockReuse(true);

  std::vector<Owner> owners = g.owners;
  if (what == Trapped::ListTotal) owners = {{OwnerKind::List, "watched list", g.watched, g.owners[0].spare}};
  for (const Owner& owner : owners) result.owners.emplace_back(owner.kind, owner.name);
  const GameState before = StateOf(g);
  GameState after = before;
  sim::ReadTrapHooks hooks;
  hooks.blocks = [&owners] { return WatchedBlocks(owners); };
  hooks.actHere = [&](const sim::TrappedAccess& access) {
    result.accesses.push_back({access.tag, access.offset, access.write});
    return at && access.ordinal == *at;
  };
  hooks.act = [&](const sim::TrappedAccess& access) {
    const Owner& owner = owners[static_cast<std::size_t>(access.tag / kParts)];
    const void* block = static_cast<const char*>(access.address) - access.offset;
    action->apply(g, owner);
    result.reached = true;
    result.tookReadBlock = !StillOwned(owner, static_cast<Part>(access.tag % kParts), block);
    after = StateOf(g);
  };
  Call call{what, &result};
  {
    const sim::ReadTrap trap(hooks);
    const RaisedException raised = RunGuarded(&CallBody, &call);
    if (raised.raised) result.escaped = raised;
  }
  if (std::find(g.reused.begin(), g.reused.end(), nullptr) != g.reused.end())
    result.failures.push_back("the heap did not hand a freed block to the next allocation of its size");
  if (!at) {
    if (what == Trapped::Pass && !result.completed) result.failures.push_back("the untouched pass did not complete");
    for (const std::string& diagnostic : sim::Diagnostics()) result.failures.push_back("game: " + diagnostic);
  }
  if (result.escaped || !at) return result;

  if (what == Trapped::ListTotal) {
    // Own count and second count are read one after the other: either may be from before the change.
    const std::set<std::uint32_t> possible = {
        before.watchedOwn + before.watchedSecond, before.watchedOwn + after.watchedSecond,
        after.watchedOwn + before.watchedSecond, after.watchedOwn + after.watchedSecond};
    if (!possible.contains(result.total))
      result.failures.push_back("list total " + std::to_string(result.total) + " is no total the list had");
  } else {
    if (result.tookReadBlock && result.completed)
      result.failures.push_back("the pass completed although the block it was reading was taken away");
    for (const GameState* state : {&before, static_cast<const GameState*>(&after)})
      for (std::size_t i = 0; i < everHeld.size(); ++i)
        everHeld[i].insert(state->sources[i].begin(), state->sources[i].end());
    CheckPass(g, everHeld, before, after, result.completed, result.failures);
    const GameState now = StateOf(g);
    if (!SyncLists()) result.failures.push_back("the next pass in a quiet game did not complete");
    CheckPass(g, everHeld, now, now, true, result.failures);
  }
  for (const std::string& diagnostic : sim::Diagnostics()) result.failures.push_back("game: " + diagnostic);
  return result;
}

// ---- The walk ------------------------------------------------------------------------------------

std::string Describe(const RunResult& run, const Access& access) {
  const auto& [kind, name] = run.owners[static_cast<std::size_t>(access.tag / kParts)];
  return name + ", " + ReadKind(kind, static_cast<Part>(access.tag % kParts), access.offset, access.write);
}

std::string KindOf(const RunResult& run, const Access& access) {
  return ReadKind(run.owners[static_cast<std::size_t>(access.tag / kParts)].first,
                  static_cast<Part>(access.tag % kParts), access.offset, access.write);
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += "\n  " + line;
  return all;
}

// What the walk applied: runs per read point and change, in the order the untouched run met them.
struct Coverage {
  std::vector<std::string> points;
  std::map<std::string, int> accesses;  // by read point
  std::map<std::pair<std::string, std::string>, int> runs;
  int total = 0, incomplete = 0;
};

void PrintCoverage(Trapped what, const Coverage& c) {
  std::printf(
      "[          ] %s: %d accesses x fitting changes = %d runs, %d of them incomplete\n",
      what == Trapped::Pass ? "pass" : "list total",
      [&] {
        int n = 0;
        for (const auto& [point, count] : c.accesses) n += count;
        return n;
      }(),
      c.total, c.incomplete);
  std::string header;
  for (std::size_t a = 0; a < std::size(kActions); ++a)
    header += " " + std::string(1, static_cast<char>('a' + a)) + " ";
  std::printf("[          ]   %-28s %8s |%s\n", "read point", "accesses", header.c_str());
  for (const std::string& point : c.points) {
    std::string row;
    for (const Action& action : kActions) {
      const auto it = c.runs.find({point, action.name});
      char cell[8];
      std::snprintf(cell, sizeof(cell), "%2d ", it == c.runs.end() ? 0 : it->second);
      row += it == c.runs.end() ? std::string(" . ") : std::string(cell);
    }
    std::printf("[          ]   %-28s %8d |%s\n", point.c_str(), c.accesses.at(point), row.c_str());
  }
  for (std::size_t a = 0; a < std::size(kActions); ++a)
    std::printf("[          ]   %c = %s\n", static_cast<char>('a' + a), kActions[a].name);
  std::fflush(stdout);
}

// Runs the trapped call untouched (twice: the same accesses in the same order), then once per
// access and fitting change. Every read point in `expected` must be reached, every change applied
// somewhere, and each run must repeat the untouched run's accesses up to its change.
void Walk(Trapped what, const std::vector<std::string>& expected) {
  const RunResult untouched = RunOnce(what, std::nullopt, nullptr);
  ASSERT_FALSE(untouched.escaped) << "exception " << untouched.escaped->code << " left the untouched run";
  ASSERT_EQ(untouched.failures, std::vector<std::string>{});
  ASSERT_EQ(RunOnce(what, std::nullopt, nullptr).accesses, untouched.accesses) << "two untouched runs differ";
  Coverage coverage;
  std::vector<std::string> reached;
  for (const Access& access : untouched.accesses) {
    const std::string point = KindOf(untouched, access);
    if (coverage.accesses[point]++ == 0) coverage.points.push_back(point);
    reached.push_back(Describe(untouched, access));
  }
  for (const std::string& point : expected)
    EXPECT_TRUE(coverage.accesses.contains(point))
        << "the walk never reached a read of " << point << "; it reached:" << Joined(reached);
  if (::testing::Test::HasFailure()) return;

  int failing = 0;
  for (std::uint32_t at = 0; at < untouched.accesses.size(); ++at) {
    const Access& access = untouched.accesses[at];
    const OwnerKind kind = untouched.owners[static_cast<std::size_t>(access.tag / kParts)].first;
    for (const Action& action : kActions) {
      if (!Fits(action, kind, static_cast<Part>(access.tag % kParts))) continue;
      const RunResult run = RunOnce(what, at, &action);
      ++coverage.total;
      coverage.incomplete += what == Trapped::Pass && !run.completed ? 1 : 0;
      std::vector<std::string> failures = run.failures;
      if (!run.reached || run.accesses.size() <= at ||
          !std::equal(run.accesses.begin(), run.accesses.begin() + at + 1, untouched.accesses.begin()))
        failures.push_back("the run did not repeat the untouched run's accesses up to the change");
      else
        ++coverage.runs[{KindOf(untouched, access), action.name}];
      if (run.escaped)
        failures.push_back("exception " + std::to_string(run.escaped->code) + " left the " +
                           (what == Trapped::Pass ? "pass" : "list total") + " (access violation: 3221225477)");
      if (failures.empty()) continue;
      ADD_FAILURE() << "access " << at << " (" << Describe(untouched, access) << ") x " << action.name << ":"
                    << Joined(failures);
      if (++failing == 10 || run.escaped) return;  // the plugin's state is not to be trusted after an escape
    }
  }
  PrintCoverage(what, coverage);
  for (const std::string& point : coverage.points) {
    int runs = 0;
    for (const Action& action : kActions) runs += coverage.runs.contains({point, action.name}) ? 1 : 0;
    EXPECT_GT(runs, 0) << "no change was applied at a read of " << point;
  }
  for (const Action& action : kActions) {
    if (what == Trapped::ListTotal && action.target == Target::ListReference) continue;  // the poll reads no form
    bool applied = false;
    for (const std::string& point : coverage.points) applied = applied || coverage.runs.contains({point, action.name});
    EXPECT_TRUE(applied) << "the walk never applied " << action.name;
  }
}

using SyncInterleavingTest = PluginTest;

TEST_F(SyncInterleavingTest, EveryAccessOfAPassMeetsEveryGameChange) {
  ASSERT_TRUE(sim::PageHeapOn());
  Walk(Trapped::Pass, {"list slot pointer", "list count", "list slots", "second array pointer",
                       "second array ID pointer", "second array count", "second array IDs", "form array slot pointer",
                       "form array count", "form array slots", "kind", "form ID", "reference slot pointer",
                       "reference count", "reference slots", "list reference", "list reference store"});
}

TEST_F(SyncInterleavingTest, TheListTotalMeetsEveryGameChange) {
  ASSERT_TRUE(sim::PageHeapOn());
  Walk(Trapped::ListTotal, {"list count", "second array pointer", "second array count"});
}

}  // namespace
}  // namespace rmf::test
