// The list merge, the collection and the redirect, and the base race data copy, in the game.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <set>
#include <thread>

#include "runtime/propagation.h"
#include "runtime/sync_thread.h"
#include "setup/run_setup.h"
#include "setup/setup_tables.h"
#include "sim/game_writers.h"
#include "tests/wine/plugin_state.h"

namespace rmf::test {
namespace {

using SyncTest = PluginTest;
using PropagationTest = PluginTest;

sim::ListForm* Merged(std::size_t i) { return reinterpret_cast<sim::ListForm*>(g_mergedLists.at(i)); }

TEST_F(SyncTest, MergesEachIndexOnceInOrderRaceCompanionFirstThenOnlyWhatIsNew) {
  const Family f = BuildFamily();
  RunSetup();
  void* a = sim::CreateGenericForm(FormId(0, 0xA));
  void* b = sim::CreateGenericForm(FormId(0, 0xB));
  void* c = sim::CreateGenericForm(FormId(0, 0xC));
  void* d = sim::CreateGenericForm(FormId(0, 0xD));
  sim::ListAppend(f.raceLists[0], b);
  sim::ListAppend(f.raceLists[0], a);
  sim::ListAppend(f.addonLists[0], c);
  sim::ListAppend(f.addonLists[0], a);  // shared: one copy, where the race companion put it
  sim::ListAppend(f.addonLists[0], d);
  sim::ListAppend(f.raceLists[5], d);
  SyncLists();
  EXPECT_EQ(Entries(Merged(0)->entries), (std::vector<void*>{b, a, c, d}));
  EXPECT_EQ(Entries(Merged(5)->entries), (std::vector<void*>{d}));
  EXPECT_EQ(Merged(1)->entries.count, 0u);

  // A second pass adds only what is new, at the end.
  void* e = sim::CreateGenericForm(FormId(0, 0xE));
  sim::ListAppend(f.addonLists[0], e);
  SyncLists();
  EXPECT_EQ(Entries(Merged(0)->entries), (std::vector<void*>{b, a, c, d, e}));
  EXPECT_LE(Merged(0)->entries.count, Merged(0)->entries.capacity);

  // Nothing new: nothing asked of the game's heap, nothing changed.
  sim::ResetHeapStats();
  SyncLists();
  EXPECT_EQ(Entries(Merged(0)->entries), (std::vector<void*>{b, a, c, d, e}));
  EXPECT_EQ(sim::GetHeapStats().allocations, 0u);

  // The game took an entry out of the merged list: a source still has it, so it comes back.
  ASSERT_TRUE(sim::ListRemove(Merged(0), b));
  SyncLists();
  EXPECT_EQ(Entries(Merged(0)->entries), (std::vector<void*>{a, c, d, e, b}));

  // A source whose entry was replaced keeps its size but not its content.
  void* g = sim::CreateGenericForm(FormId(0, 0x10));
  ASSERT_TRUE(sim::ListRemove(f.raceLists[0], a));
  sim::ListAppend(f.raceLists[0], g);
  SyncLists();
  EXPECT_EQ(Entries(Merged(0)->entries), (std::vector<void*>{a, c, d, e, b, g}));
}

TEST_F(SyncTest, ScriptAddedEntriesJoinAfterTheOwnOnes) {
  const Family f = BuildFamily();
  RunSetup();
  void* a = sim::CreateGenericForm(FormId(0, 0xA));
  void* b = sim::CreateGenericForm(FormId(0, 0xB));
  sim::ListAppend(f.raceLists[2], a);
  sim::ListSetSecondArrayIds(f.raceLists[2], std::vector<std::uint32_t>{FormId(0, 0xB), FormId(0, 0xA), 0x0F00BAAD});
  SyncLists();
  EXPECT_EQ(Entries(Merged(2)->entries), (std::vector<void*>{a, b})) << "unknown IDs are skipped";
}

TEST_F(SyncTest, NullSourcesAndMergedListsAreSkipped) {
  FamilyOptions options;
  options.addonCompanion = false;
  const Family f = BuildFamily(options);
  sim::CreateGenericForm(FormId(f.raceIndex, kRaceListIds[4]));  // race list 4 is not a list
  RunSetup();
  void* a = sim::CreateGenericForm(FormId(0, 0xA));
  sim::ListAppend(f.raceLists[3], a);
  g_mergedLists[3] = nullptr;
  SyncLists();
  EXPECT_EQ(Merged(4)->entries.count, 0u);
  for (std::size_t i = 0; i < 14; ++i) {
    if (i != 3) {
      EXPECT_EQ(Merged(i)->entries.count, 0u) << i;
    }
  }
}

TEST_F(SyncTest, AnEntryThatDoesNotFitIsLeftForALaterPass) {
  const Family f = BuildFamily();
  RunSetup();
  void* a = sim::CreateGenericForm(FormId(0, 0xA));
  sim::ListAppend(f.raceLists[0], a);
  sim::FailAllAllocations();
  SyncLists();
  sim::StopFailingAllocations();
  EXPECT_EQ(Merged(0)->entries.count, 0u);
  SyncLists();
  EXPECT_EQ(Entries(Merged(0)->entries), (std::vector<void*>{a}));
}

TEST_F(SyncTest, RedirectsCollectedFormsFromAddonListsToMergedLists) {
  const Family f = BuildFamily();
  RunSetup();
  sim::ListForm* foreign = sim::CreateList(FormId(0, 0x300));
  // Kind 3 forms of any mod but the add-on companion are collected, with the forms they hold.
  sim::ListReferrerForm* nested = sim::CreateListReferrerForm(FormId(f.addonIndex, 0x10), 5, f.addonLists[6]);
  sim::ListReferrerForm* first = sim::CreateListReferrerForm(FormId(0, 0x11), 3, f.addonLists[2], {nested, nullptr});
  sim::ListReferrerForm* keeps = sim::CreateListReferrerForm(FormId(0, 0x12), 3, foreign);
  sim::ListReferrerForm* addonOwn = sim::CreateListReferrerForm(FormId(f.addonIndex, 0x13), 3, f.addonLists[1]);
  sim::ListReferrerForm* otherKind = sim::CreateListReferrerForm(FormId(0, 0x14), 4, f.addonLists[1]);
  sim::ListReferrerForm* noList = sim::CreateListReferrerForm(FormId(0, 0x15), 3, nullptr);
  SyncLists();
  EXPECT_EQ(first->list, Merged(2));
  EXPECT_EQ(nested->list, Merged(6)) << "held by a collected form, whatever its mod";
  EXPECT_EQ(keeps->list, foreign);
  EXPECT_EQ(addonOwn->list, f.addonLists[1]);
  EXPECT_EQ(otherKind->list, f.addonLists[1]);
  EXPECT_EQ(noList->list, nullptr);

  // Nothing is redirected twice: a form pointed back at an add-on list by the game is redirected
  // again, one already on a merged list stays.
  first->list = f.addonLists[9];
  SyncLists();
  EXPECT_EQ(first->list, Merged(9));
  EXPECT_EQ(nested->list, Merged(6));
}

TEST_F(SyncTest, WithoutTheAddonCompanionNullListsStayNull) {
  FamilyOptions options;
  options.addonCompanion = false;
  const Family f = BuildFamily(options);
  // A list the game made at run time, under the ID the absent companion's list would have.
  sim::ListForm* runtimeList = sim::CreateList(FormId(0xFF, kAddonListIds[2]));
  sim::ListAppend(runtimeList, sim::CreateGenericForm(FormId(0, 0x500)));
  RunSetup();
  sim::ListReferrerForm* noList = sim::CreateListReferrerForm(FormId(0, 0x15), 3, nullptr);
  sim::ListReferrerForm* withList = sim::CreateListReferrerForm(FormId(0, 0x16), 3, f.raceLists[0]);
  sim::ListReferrerForm* onRuntimeList = sim::CreateListReferrerForm(FormId(0, 0x17), 3, runtimeList);
  SyncLists();
  EXPECT_EQ(noList->list, nullptr);
  EXPECT_EQ(withList->list, f.raceLists[0]);
  EXPECT_EQ(onRuntimeList->list, runtimeList) << "never taken for the add-on companion's list";
  EXPECT_EQ(Merged(2)->entries.count, 0u);
}

TEST_F(SyncTest, NeverRedirectsToAnEmptyMergedList) {
  const Family f = BuildFamily();
  RunSetup();
  sim::ListReferrerForm* form = sim::CreateListReferrerForm(FormId(0, 0x11), 3, f.addonLists[4]);
  g_mergedLists[4] = nullptr;
  SyncLists();
  EXPECT_EQ(form->list, f.addonLists[4]);
}

// Game threads read the merged lists and the list references while passes append: every value they
// see is a form of the list or the right list, never freed or fresh heap fill. The publication
// checker sees the order of the stores, which readers this fast rarely catch out.
TEST_F(SyncTest, ReadersNeverSeeTornValuesOrFreedMemory) {
  const Family f = BuildFamily();
  sim::StartPublicationChecker();
  RunSetup();
  std::vector<void*> forms;
  for (std::uint32_t i = 0; i < 4000; ++i) forms.push_back(sim::CreateGenericForm(FormId(0, 0x1000 + i)));
  std::vector<sim::ListReferrerForm*> collected;
  for (std::uint32_t i = 0; i < 40; ++i)
    collected.push_back(sim::CreateListReferrerForm(FormId(0, 0x3000 + i), 3, f.addonLists[i % 14]));

  std::atomic<bool> stop{false};
  std::atomic<int> badReads{0};
  auto reader = [&] {
    while (!stop.load()) {
      for (std::size_t l = 0; l < 14; ++l) {
        sim::ListForm* list = Merged(l);
        const std::uint32_t count = std::atomic_ref<std::uint32_t>(list->entries.count).load();
        void** slots = std::atomic_ref<void**>(list->entries.slots).load();
        for (std::uint32_t i = 0; i < count; ++i) {
          void* entry = std::atomic_ref<void*>(slots[i]).load();
          if (sim::IsFreedBlock(slots) || entry == nullptr || !sim::KindOf(entry)) ++badReads;
        }
      }
      for (std::size_t i = 0; i < collected.size(); ++i) {
        sim::ListForm* list = std::atomic_ref<sim::ListForm*>(collected[i]->list).load();
        if (list != f.addonLists[i % 14] && list != Merged(i % 14)) ++badReads;
      }
    }
  };
  std::vector<std::thread> readers;
  for (int r = 0; r < 3; ++r) readers.emplace_back(reader);
  for (std::size_t i = 0; i < forms.size(); ++i) {
    sim::ListAppend(i % 2 ? f.raceLists[i % 14] : f.addonLists[i % 14], forms[i]);
    if (i % 50 == 0) SyncLists();
  }
  SyncLists();
  stop = true;
  for (std::thread& t : readers) t.join();
  EXPECT_EQ(badReads.load(), 0);
  std::size_t total = 0;
  for (std::size_t l = 0; l < 14; ++l) total += Merged(l)->entries.count;
  EXPECT_EQ(total, forms.size());
  EXPECT_EQ(sim::GetHeapStats().frees, 0u) << "outgrown blocks stay readable";
}

// A game thread changes the source lists, their second arrays and the data handler's form array
// while passes run, freeing every block it outgrows (with the page heap any read of one faults).
// Every pass ends, completed or abandoned; nothing merged was never listed; once the game is quiet
// a pass completes and holds every entry the lists then hold. What meets what here is up to the
// scheduler: the interleaving tests walk every access of a pass against every change in turn; this
// is the second line, with both threads running freely until a fixed number of passes have met
// game changes.
TEST_F(SyncTest, PassesSurviveGameThreadsChangingAndFreeingTheArraysTheyRead) {
  ASSERT_TRUE(sim::PageHeapOn());
  const Family f = BuildFamily();
  std::vector<void*> entries;
  for (std::uint32_t i = 0; i < 48; ++i) entries.push_back(sim::CreateGenericForm(FormId(0, 0xE00 + i)));
  for (std::size_t l = 0; l < 14; ++l) {
    sim::ListAppend(f.raceLists[l], entries[l]);
    sim::CreateListReferrerForm(FormId(0, 0xC00 + static_cast<std::uint32_t>(l)), 3, f.addonLists[l]);
  }
  RunSetup();
  sim::GameWriterPlan plan;
  plan.lists.assign(f.raceLists.begin(), f.raceLists.end());
  plan.lists.insert(plan.lists.end(), f.addonLists.begin(), f.addonLists.end());
  plan.entries = entries;
  plan.referencedLists.assign(f.addonLists.begin(), f.addonLists.end());
  plan.firstNewFormId = FormId(0, 0x10000);

  // Passes go on until this many of them have met at least one game change while they ran (a
  // pass that met none, the game's thread not scheduled meanwhile, proves nothing here), or until
  // the game has made all its changes. How many changes a pass meets is the scheduler's: on this
  // project's machine the game's 200,000 changes came within about 3,000 passes that met changes
  // natively, and 980 to 1,180 emulated, so the least asked is lower.
  constexpr int kPassesMeetingChanges = 20000;
  constexpr int kLeastPassesMeetingChanges = 500;
  int passes = 0, completed = 0, metChanges = 0;
  std::set<const void*> everListed;
  std::uint64_t changes = 0;
  {
    const sim::GameWriter writer(plan);
    for (; metChanges < kPassesMeetingChanges && writer.Changing(); ++passes) {
      const std::uint64_t before = writer.Changes();
      completed += SyncLists() ? 1 : 0;
      metChanges += writer.Changes() != before ? 1 : 0;
    }
    changes = writer.Changes();
    everListed = writer.EverListed();
  }
  std::printf("[          ] %d passes, %d of them met game changes; %d completed, %d abandoned; %llu game changes\n",
              passes, metChanges, completed, passes - completed, static_cast<unsigned long long>(changes));
  EXPECT_GE(metChanges, kLeastPassesMeetingChanges) << "the game stopped changing first";
  for (std::size_t l = 0; l < 14; ++l) {
    const std::vector<void*> merged = Entries(Merged(l)->entries);
    const std::set<void*> distinct(merged.begin(), merged.end());
    EXPECT_EQ(distinct.size(), merged.size()) << "merged list " << l << " holds an entry twice";
    for (void* entry : merged) EXPECT_TRUE(everListed.contains(entry)) << "merged list " << l;
  }

  EXPECT_TRUE(SyncLists()) << "a quiet game lets a pass complete";
  for (std::size_t l = 0; l < 14; ++l) {
    const std::vector<void*> merged = Entries(Merged(l)->entries);
    const std::set<void*> held(merged.begin(), merged.end());
    for (const sim::ListForm* source : {f.raceLists[l], f.addonLists[l]})
      for (void* entry : Entries(source->entries)) EXPECT_TRUE(held.contains(entry)) << "merged list " << l;
  }
  EXPECT_EQ(sim::Diagnostics(), std::vector<std::string>{});
}

TEST_F(PropagationTest, EachMappedKeywordCopiesItsBaseRaceLastOneWins) {
  // Keywords the map does not hold, made before and after the mapped ones: the map orders keywords
  // by address, so one sorts before every mapped keyword and one after.
  sim::KeywordForm* unmappedFirst = sim::CreateKeyword(FormId(0, 0x5001));
  const Family f = BuildFamily();
  RunSetup();
  sim::KeywordForm* unmapped = sim::CreateKeyword(FormId(f.keywordIndex, 0x5000));
  const auto address = [](const void* form) { return reinterpret_cast<std::uintptr_t>(form); };
  ASSERT_EQ(g_baseRaceByKeyword.size(), f.keywords.size());
  ASSERT_LT(address(unmappedFirst), address(g_baseRaceByKeyword.begin()->first));
  ASSERT_GT(address(unmapped), address(g_baseRaceByKeyword.rbegin()->first));
  sim::SetRaceKeywords(f.variantRaces[0], {f.keywords[3]});
  sim::SetRaceKeywords(f.variantRaces[1], {f.keywords[3], unmappedFirst, unmapped, f.keywords[6]});
  sim::SetRaceKeywords(f.variantRaces[2], {unmappedFirst, unmapped});
  const sim::RaceForm untouched2 = *f.variantRaces[2];
  const sim::RaceForm untouched4 = *f.variantRaces[4];  // no keywords at all
  const sim::RaceForm before0 = *f.variantRaces[0];
  const sim::RaceForm before1 = *f.variantRaces[1];
  g_variantRaces[5] = nullptr;
  PropagateBaseRaceData();

  // The spell list, the skill bonuses and the six words come from the base race; the skin and the
  // body slots beside the spell list stay the variant race's own.
  auto expectCopied = [](const sim::RaceForm* race, const sim::RaceForm* base, const sim::RaceForm& before) {
    const auto& spells = base->spellList.data->payload;
    EXPECT_EQ(0, std::memcmp(race->spellList.data->payload, spells, sizeof(spells)));
    EXPECT_EQ(0, std::memcmp(&race->skin, &before.skin, sizeof(before.skin)));
    EXPECT_EQ(0, std::memcmp(&race->bodySlots, &before.bodySlots, sizeof(before.bodySlots)));
    EXPECT_NE(0, std::memcmp(race->skin.word, base->skin.word, sizeof(base->skin.word)));
    EXPECT_NE(0, std::memcmp(race->bodySlots.words, base->bodySlots.words, sizeof(base->bodySlots.words)));
    EXPECT_EQ(0, std::memcmp(race->bytes80, base->bytes80, sizeof(base->bytes80)));
    EXPECT_EQ(race->wordA4, base->wordA4);
    EXPECT_EQ(race->wordA8, base->wordA8);
    EXPECT_EQ(race->wordAC, base->wordAC);
    EXPECT_EQ(race->wordD4, base->wordD4);
    EXPECT_EQ(race->wordD8, base->wordD8);
    EXPECT_EQ(race->wordDC, base->wordDC);
    EXPECT_NE(race->head.formId, base->head.formId);
  };
  expectCopied(f.variantRaces[0], f.baseRaces[3], before0);
  expectCopied(f.variantRaces[1], f.baseRaces[6], before1);
  EXPECT_EQ(0, std::memcmp(f.variantRaces[2], &untouched2, sizeof(untouched2)));
  EXPECT_EQ(0, std::memcmp(f.variantRaces[4], &untouched4, sizeof(untouched4)));
}

}  // namespace
}  // namespace rmf::test
