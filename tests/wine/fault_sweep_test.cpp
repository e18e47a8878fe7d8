// Every game-heap allocation of the whole setup plus one list pass fails in turn: the plugin must
// return from every call, drop only what did not fit, and leave every game array consistent.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <new>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "assets/asset_index.h"
#include "assets/asset_path.h"
#include "setup/build_archive_index.h"
#include "assets/loose_scan.h"
#include "runtime/propagation.h"
#include "runtime/sync_thread.h"
#include "setup/addon_variants.h"
#include "setup/description_directives.h"
#include "setup/detection.h"
#include "setup/race_group.h"
#include "setup/run_setup.h"
#include "setup/setup_tables.h"
#include "sim/checks/game_code.h"
#include "sim/thiscall.h"
#include "tests/wine/temp_data_folder.h"
#include "tests/wine/failing_new.h"
#include "tests/wine/plugin_state.h"
#include "tests/wine/seh_guard.h"

RMF_SIM_THISCALL_BEGIN

namespace rmf::test {
namespace {

// Three groups with fallbacks between them (one with two folders below a common parent), so that
// variants get races, group meshes and default meshes.
const char* kDirectives =
    "[##Small|small|smallf|||2F9B,FCB1,##]"
    "[##Tall|tall|tall|Small|Small|FCB3,2F9B,##]"
    "[##Wide|wide\\m|wide\\f|Tall||FCB5,FCB7,FCB9,##]";

void LayOutData(TempDataFolder& data) {
  data.AddFile("meshes/small/armor/a0/m_0.nif");
  data.AddFile("meshes/smallf/armor/a1/f_0.nif");
  data.AddFile("meshes/tall/armor/a2/m_1.nif");
  data.AddFile("meshes/wide/m/armor/a0/m_1.nif");
  data.AddArchive("RMFRace - Meshes.bsa", {{"meshes\\wide\\f\\armor\\a0", {"f_0.nif", "f_1.nif"}},
                                           {"meshes\\small\\armor\\a2", {"m_0.nif", "M_1.NIF"}},
                                           {"meshes\\elsewhere", {"x.nif"}}});
  data.AddArchive("Skyrim - Meshes.bsa", {{"meshes\\tall\\armor\\a1", {"f_1.nif", "m_0.nif"}}});
}

struct Game {
  Family family;
  std::vector<sim::ArmorForm*> armors;
  std::vector<std::vector<void*>> originalAddons;
  std::vector<sim::ListReferrerForm*> collected;
};

struct Shape {
  const char* name;
  bool addonCompanion;
};

// Built the same way every time, so that names (form IDs, "new addon #k") match between runs.
Game BuildGame(const Shape& shape) {
  Game game;
  FamilyOptions options;
  options.addonCompanion = shape.addonCompanion;
  options.raceCompanionDescription = std::string("Races.\r\n") + kDirectives;
  game.family = BuildFamily(options);
  Family& f = game.family;
  for (std::size_t i = 0; i < f.variantRaces.size(); ++i)
    sim::SetRaceKeywords(f.variantRaces[i], {f.keywords[i % 10], f.keywords[(i + 3) % 10]});
  sim::SetSetting(sim::SettingCollection::First, "sResourceArchiveList", "Archive", "Skyrim - Meshes.bsa, Missing.bsa");

  for (std::uint32_t a = 0; a < 4; ++a) {
    sim::ArmorForm* armor = sim::CreateArmor(FormId(0, 0x700 + a));
    for (std::uint32_t k = 0; k < 3; ++k) {
      sim::AddonSpec spec;
      spec.primaryRace = k == 2 ? nullptr : f.baseRaces[(a + k) % 10];  // the third is never eligible
      spec.additionalRaces = {f.baseRaces[(a + 3) % 10], f.baseRaces[(a + 6) % 10]};
      const std::string folder = "armor\\a" + std::to_string((a + k) % 3) + "\\";
      spec.models = {folder + "m_0.nif", folder + "f_0.nif", folder + "m_1.nif", folder + "f_1.nif"};
      spec.modelWord14 = {a + 1, 0, 0, k};
      spec.pairedModel[0] = 1;
      spec.pairedModel[1] = static_cast<std::uint8_t>(k & 1);
      sim::ArmorAttachAddon(armor, sim::CreateAddon(FormId(0, 0x800 + a * 16 + k), spec));
    }
    game.armors.push_back(armor);
    game.originalAddons.push_back(Entries(armor->addons));
  }

  std::vector<void*> entries;
  for (std::uint32_t i = 0; i < 24; ++i) entries.push_back(sim::CreateGenericForm(FormId(0, 0xE00 + i)));
  for (std::size_t i = 0; i < 14; ++i) {
    // Overlapping entries so that the merge both appends and skips.
    for (std::size_t j = 0; j < 1 + i % 4; ++j) sim::ListAppend(f.raceLists[i], entries[(i + j) % entries.size()]);
    for (std::size_t j = 0; j < 2 + i % 3 && f.addonLists[i] != nullptr; ++j)
      sim::ListAppend(f.addonLists[i], entries[(i + 2 * j) % entries.size()]);
  }
  // Entries that scripts added: merged after the own ones, an unknown form ID skipped.
  sim::ListSetSecondArrayIds(f.raceLists[3],
                             std::vector<std::uint32_t>{FormId(0, 0xE14), FormId(0, 0xE03), 0x0F00BAAD});
  sim::ListSetSecondArrayIds(f.raceLists[9], std::vector<std::uint32_t>{FormId(0, 0xE15), FormId(0, 0xE16)});
  for (std::uint32_t i = 0; i < 6; ++i) {
    sim::ListReferrerForm* inner = sim::CreateListReferrerForm(FormId(0, 0xC80 + i), 5, f.addonLists[(i + 7) % 14]);
    game.collected.push_back(inner);
    game.collected.push_back(sim::CreateListReferrerForm(FormId(0, 0xC00 + i), 3, f.addonLists[i * 2], {inner}));
  }
  return game;
}

std::vector<std::string> Names(const sim::HostArray& array) {
  std::vector<std::string> names;
  for (std::uint32_t i = 0; i < array.count; ++i) names.push_back(sim::NameOf(array.slots[i]));
  return names;
}

// What the game shows after a run, by name: comparable between rebuilt games.
struct Outcome {
  std::vector<std::vector<std::string>> armorAddons;
  std::vector<std::vector<std::string>> variantRaces;  // per created addon, in creation order
  std::vector<std::vector<std::string>> variantModels;
  std::vector<std::vector<std::string>> mergedLists;
  std::vector<std::string> collectedLists;
};

Outcome Observe(const Game& game) {
  Outcome outcome;
  for (const sim::ArmorForm* armor : game.armors) outcome.armorAddons.push_back(Names(armor->addons));
  for (const sim::CreatedForm& created : sim::CreatedForms()) {
    if (created.kind == sim::ObjectKind::Addon) {
      const auto* addon = static_cast<const sim::ArmorAddonForm*>(created.form);
      outcome.variantRaces.push_back(Names(addon->additionalRaces));
      std::vector<std::string> models;
      for (const sim::ModelRecord& record : addon->models) models.push_back(sim::ModelPath(record));
      outcome.variantModels.push_back(models);
    }
  }
  for (void* list : g_mergedLists)
    outcome.mergedLists.push_back(list != nullptr ? Names(reinterpret_cast<sim::ListForm*>(list)->entries)
                                                  : std::vector<std::string>{});
  for (const sim::ListReferrerForm* form : game.collected) outcome.collectedLists.push_back(sim::NameOf(form->list));
  return outcome;
}

bool IsSubsequence(const std::vector<std::string>& part, const std::vector<std::string>& whole) {
  std::size_t at = 0;
  for (const std::string& name : part) {
    while (at < whole.size() && whole[at] != name) ++at;
    if (at == whole.size()) return false;
    ++at;
  }
  return true;
}

// A merged list after a pass in which one allocation failed: the clean run's entries up to the one
// that was dropped, then only clean entries, no duplicates, at most one missing (what follows the
// drop may come in another order, since a later source list can bring the dropped entry back).
bool IsPrefixConsistentSubset(const std::vector<std::string>& part, const std::vector<std::string>& whole) {
  std::size_t same = 0;
  while (same < part.size() && same < whole.size() && part[same] == whole[same]) ++same;
  if (part.size() + 1 < whole.size() || part.size() > whole.size()) return false;
  std::vector<std::string> rest(part.begin() + static_cast<std::ptrdiff_t>(same), part.end());
  std::sort(rest.begin(), rest.end());
  if (std::adjacent_find(rest.begin(), rest.end()) != rest.end()) return false;
  std::vector<std::string> wholeRest(whole.begin() + static_cast<std::ptrdiff_t>(same), whole.end());
  std::sort(wholeRest.begin(), wholeRest.end());
  return std::includes(wholeRest.begin(), wholeRest.end(), rest.begin(), rest.end());
}

// Every array the plugin appended to: count within capacity, storage live.
void ExpectConsistent(const sim::HostArray& array, const std::string& what) {
  EXPECT_LE(array.count, array.capacity) << what;
  if (array.count > 0) {
    EXPECT_NE(array.slots, nullptr) << what;
    EXPECT_FALSE(sim::IsFreedBlock(array.slots)) << what << " points at a freed block";
  }
}

void RunEverything(void*) {
  RunSetup();
  PropagateBaseRaceData();
  SyncLists();
}

using FaultSweepTest = PluginTest;

void Sweep(const Shape& shape) {
  SCOPED_TRACE(shape.name);
  sim::Reset();
  ResetPluginState();
  // The clean run: what every failing run is measured against, and how many allocations to fail.
  Game clean = BuildGame(shape);
  sim::ResetHeapStats();
  ASSERT_FALSE(RunGuarded(&RunEverything, nullptr).raised);
  const std::uint32_t total = sim::GetHeapStats().allocations;
  const Outcome expected = Observe(clean);
  // Armor arrays grow once for all their variants, each variant's race array once: the rest are
  // the merged lists' growth.
  ASSERT_GT(total, 30u) << "the game is meant to make the setup allocate a fair amount";
  ASSERT_EQ(expected.variantRaces.size(), 24u);  // 3 groups x 4 armors x 2 eligible addons
  for (std::size_t a = 0; a < clean.armors.size(); ++a) ASSERT_EQ(expected.armorAddons[a].size(), 3u + 6u);

  for (std::uint32_t n = 1; n <= total; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(total) + " fails");
    sim::Reset();
    ResetPluginState();
    const Game game = BuildGame(shape);
    sim::ResetHeapStats();
    sim::FailNthAllocation(n);
    const RaisedException raised = RunGuarded(&RunEverything, nullptr);
    sim::StopFailingAllocations();
    ASSERT_FALSE(raised.raised) << "an exception left the plugin: code " << std::hex << raised.code;
    const sim::HeapStats stats = sim::GetHeapStats();
    EXPECT_EQ(stats.failedAllocations, 1u);
    EXPECT_EQ(stats.unwoundFailures, stats.raisedFailures) << "the plugin's guard must unwind the game's frames";
    EXPECT_EQ(stats.badFrees, 0u);
    ASSERT_TRUE(g_setupDone);

    const Outcome outcome = Observe(game);
    for (std::size_t a = 0; a < game.armors.size(); ++a) {
      const sim::ArmorForm* armor = game.armors[a];
      ExpectConsistent(armor->addons, "armor " + std::to_string(a));
      ASSERT_GE(armor->addons.count, game.originalAddons[a].size());
      for (std::size_t i = 0; i < game.originalAddons[a].size(); ++i)
        EXPECT_EQ(armor->addons.slots[i], game.originalAddons[a][i]) << "armor " << a << " addon " << i;
      EXPECT_TRUE(IsSubsequence(outcome.armorAddons[a], expected.armorAddons[a])) << "armor " << a;
    }
    // Variants are made whether or not they fit their armor; each is the clean run's, minus races.
    ASSERT_EQ(outcome.variantRaces.size(), expected.variantRaces.size());
    for (std::size_t v = 0; v < outcome.variantRaces.size(); ++v) {
      EXPECT_TRUE(IsSubsequence(outcome.variantRaces[v], expected.variantRaces[v])) << "variant " << v;
      EXPECT_EQ(outcome.variantModels[v], expected.variantModels[v]) << "variant " << v;
    }
    for (const sim::CreatedForm& created : sim::CreatedForms()) {
      if (created.kind == sim::ObjectKind::Addon)
        ExpectConsistent(static_cast<const sim::ArmorAddonForm*>(created.form)->additionalRaces, created.name);
    }
    ASSERT_EQ(outcome.mergedLists.size(), expected.mergedLists.size());
    for (std::size_t i = 0; i < outcome.mergedLists.size(); ++i) {
      ExpectConsistent(reinterpret_cast<sim::ListForm*>(g_mergedLists[i])->entries, "merged list " + std::to_string(i));
      EXPECT_TRUE(IsPrefixConsistentSubset(outcome.mergedLists[i], expected.mergedLists[i])) << "merged list " << i;
    }
    EXPECT_EQ(outcome.collectedLists, expected.collectedLists) << "redirects need no game memory";
    EXPECT_EQ(sim::Diagnostics(), std::vector<std::string>{});

    // A later pass appends a dropped list entry at the end: the same entries, maybe in another order.
    SyncLists();
    Outcome healed = Observe(game);
    for (std::size_t i = 0; i < healed.mergedLists.size(); ++i) {
      std::vector<std::string> want = expected.mergedLists[i];
      std::sort(want.begin(), want.end());
      std::sort(healed.mergedLists[i].begin(), healed.mergedLists[i].end());
      EXPECT_EQ(healed.mergedLists[i], want) << "merged list " << i << " after a second pass";
    }
  }
}

TEST_F(FaultSweepTest, EveryFailedAllocationLeavesConsistentArraysAndDropsOnlyWhatDidNotFit) {
  TempDataFolder data;
  LayOutData(data);
  for (const Shape& shape : {Shape{"the whole family", true}, Shape{"without the add-on companion", false}})
    Sweep(shape);
}

// Stands in for the armor addon factory: the game's factory makes each form, and every form handed
// to the plugin is noted.
void* g_gameAddonFactory = nullptr;
std::vector<void*> g_handedOut;

void* RMF_SIM_THISCALL RecordingCreate(void*) {
  const sim::GameCodeScope game;  // it stands in for the game
  host::Form* form = host::CreateForm(g_gameAddonFactory);
  g_handedOut.push_back(form);
  return form;
}

struct RecordingFactory {
  const std::uintptr_t* vtable;
};
const std::array<std::uintptr_t, 4> kRecordingTable = {0, sim::CodeAddress(&RecordingCreate), 0, 0};
RecordingFactory g_recordingFactory{kRecordingTable.data()};

TEST_F(FaultSweepTest, EveryFormTheGameMadeForAVariantJoinsItsArmorWhateverAllocationOfOursFails) {
  TempDataFolder data;
  LayOutData(data);
  std::uint32_t n = 1;
  bool failedBetweenVariants = false;
  for (;; ++n) {
    SCOPED_TRACE("C++ allocation " + std::to_string(n) + " of the variant phase fails");
    sim::Reset();
    ResetPluginState();
    const Game game = BuildGame(Shape{"the whole family", true});
    ASSERT_TRUE(RunSetupUpTo("BuildAddonRaceVariants"));
    g_gameAddonFactory = ArmorAddonFactory();
    g_armorAddonFactory = &g_recordingFactory;
    g_handedOut.clear();
    ASSERT_FALSE(sim::InGameCode()) << "a game function left without ending its scope";
    FailNthNewAllocation(n);
    try {
      BuildAddonRaceVariants();
    } catch (const std::bad_alloc&) {
      // Caught by the setup's own fence in the game; what matters is what the game holds.
    }
    StopFailingNewAllocations();
    const bool failed = NewAllocationFailed();

    std::set<void*> inArmors;
    for (const sim::ArmorForm* armor : game.armors)
      for (void* addon : Entries(armor->addons)) inArmors.insert(addon);
    for (void* form : g_handedOut) EXPECT_TRUE(inArmors.contains(form)) << sim::NameOf(form) << " is lost";
    if (!failed) break;  // past the phase's last allocation: the clean run
    failedBetweenVariants = failedBetweenVariants || !g_handedOut.empty();
    ASSERT_LT(n, 100000u);
  }
  EXPECT_TRUE(failedBetweenVariants) << "the phase is meant to allocate between its variants";
  EXPECT_EQ(g_handedOut.size(), 24u);
}

// A list pass whose own memory runs out part way (after a pass that merged everything, and new
// entries since) must leave the next pass a memory of the merged lists it can trust: the next
// clean pass ends with every entry once.
TEST_F(FaultSweepTest, AListPassThatRunsOutOfOurMemoryLeavesTheNextOneEveryEntryOnce) {
  TempDataFolder data;
  LayOutData(data);
  auto play = [](std::uint32_t failing) {
    sim::Reset();
    ResetPluginState();
    Game game = BuildGame(Shape{"the whole family", true});
    RunSetup();
    SyncLists();
    for (std::uint32_t i = 0; i < 6; ++i)
      sim::ListAppend(game.family.raceLists[i * 2], sim::CreateGenericForm(FormId(0, 0xF00 + i)));
    sim::ListAppend(game.family.addonLists[1], sim::CreateGenericForm(FormId(0, 0xF10)));
    if (failing != 0) FailNthNewAllocation(failing);
    try {
      SyncLists();
    } catch (const std::bad_alloc&) {
      // The thread's own fence catches it; the next settled change runs a pass again.
    }
    StopFailingNewAllocations();
    const bool failed = failing != 0 && NewAllocationFailed();
    SyncLists();
    std::vector<std::vector<std::string>> merged = Observe(game).mergedLists;
    for (std::vector<std::string>& entries : merged) std::sort(entries.begin(), entries.end());
    return std::make_pair(failed, merged);
  };
  const auto clean = play(0).second;
  std::uint32_t n = 1;
  for (;; ++n) {
    SCOPED_TRACE("C++ allocation " + std::to_string(n) + " of the pass fails");
    const auto [failed, merged] = play(n);
    EXPECT_EQ(merged, clean);
    if (!failed) break;
    ASSERT_LT(n, 100000u);
  }
  EXPECT_GT(n, 1u) << "the pass is meant to allocate";
}

}  // namespace
}  // namespace rmf::test

RMF_SIM_THISCALL_END
