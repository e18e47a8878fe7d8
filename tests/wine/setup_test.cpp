// Companion detection and the fixed form tables, inside the simulated game.
#include <gtest/gtest.h>

#include "setup/detection.h"
#include "setup/race_group.h"
#include "setup/run_setup.h"
#include "setup/setup_tables.h"
#include "tests/wine/plugin_state.h"

namespace rmf::test {
namespace {

using DetectionTest = PluginTest;
using SetupTablesTest = PluginTest;

// The first node is embedded in the data handler, so a walk starts at its address and not at a
// pointer read from it.
const host::ModListNode* FirstNode() { return &host::DataHandlerCell()->firstModNode; }

// The nodes get positions 0 to 4 in the order added. Position 2 matches despite its case, position
// 3 merely begins with the name, and the exact spelling at position 4 comes too late to win.
TEST_F(DetectionTest, FindsByNameIgnoringCaseAndCountsFromZero) {
  sim::AddMod("Skyrim.esm");
  sim::AddMod("Update.esm");
  sim::AddMod("rmfrace.ESP");
  sim::AddMod("RMFRace.esp.bak");
  sim::AddMod("RMFRace.esp");
  EXPECT_EQ(ModIndexByName(FirstNode(), "RMFRace.esp"), 2);  // case differs, first of two
  EXPECT_EQ(ModIndexByName(FirstNode(), "Skyrim.esm"), 0);
  EXPECT_EQ(ModIndexByName(FirstNode(), "RMFRace"), -1);  // a name that only begins alike
  EXPECT_EQ(ModIndexByName(FirstNode(), "Missing.esp"), -1);
  EXPECT_EQ(ModIndexByName(nullptr, "Skyrim.esm"), -1);
}

TEST_F(DetectionTest, ANullRecordEndsTheList) {
  sim::AddMod("Skyrim.esm");
  sim::AddNullModNode();
  sim::AddMod("Late.esp");
  EXPECT_EQ(ModIndexByName(FirstNode(), "Skyrim.esm"), 0);
  // Late.esp is behind the null record, so the search must stop there and not skip over it.
  EXPECT_EQ(ModIndexByName(FirstNode(), "Late.esp"), -1);
}

TEST_F(SetupTablesTest, FillsEveryTableInFixedOrder) {
  const Family family = BuildFamily();
  RunSetup();
  EXPECT_EQ(g_keywordModIndex, family.keywordIndex);
  EXPECT_EQ(g_raceModIndex, family.raceIndex);
  EXPECT_EQ(g_addonModIndex, family.addonIndex);
  ASSERT_EQ(g_baseRaceByKeyword.size(), 10u);
  for (std::size_t i = 0; i < 10; ++i)
    EXPECT_EQ(g_baseRaceByKeyword.at(Host<host::KeywordForm>(family.keywords[i])),
              Host<host::RaceForm>(family.baseRaces[i]));
  ASSERT_EQ(g_raceModLists.size(), 14u);
  ASSERT_EQ(g_addonModLists.size(), 14u);
  ASSERT_EQ(g_mergedLists.size(), 14u);
  // These are the 14 merged lists in the order of their creation; comparing them by position pins
  // each one to the race and addon lists of the same index.
  const std::vector<sim::CreatedForm> created = sim::CreatedForms();
  ASSERT_EQ(created.size(), 14u);
  for (std::size_t i = 0; i < 14; ++i) {
    EXPECT_EQ(g_raceModLists[i], Host<host::ListForm>(family.raceLists[i]));
    EXPECT_EQ(g_addonModLists[i], Host<host::ListForm>(family.addonLists[i]));
    EXPECT_EQ(g_mergedLists[i], Host<host::ListForm>(created[i].form)) << "merged list " << i;
  }
  EXPECT_EQ(g_watchedList, Host<host::ListForm>(family.watched));
  ASSERT_EQ(g_variantRaces.size(), 19u);
  for (std::size_t i = 0; i < 19; ++i) EXPECT_EQ(g_variantRaces[i], Host<host::RaceForm>(family.variantRaces[i]));
  EXPECT_TRUE(g_raceGroups.size() == 1 && IsDefaultGroup(g_raceGroups.begin()->second));
}

TEST_F(SetupTablesTest, AMissingRequiredCompanionStopsForGood) {
  for (const bool keywordPresent : {false, true}) {
    // The second pass needs a fresh game of its own, and the plugin state has to go too, or the
    // setup would count as already done.
    sim::Reset();
    ResetPluginState();
    FamilyOptions options;
    options.keywordCompanion = keywordPresent;
    options.raceCompanion = !keywordPresent;
    BuildFamily(options);
    RunSetup();
    // Both indices are looked up before the setup gives up, so the companion that is present still
    // has its index recorded.
    EXPECT_EQ(g_keywordModIndex, keywordPresent ? 1 : kModNotLoaded);
    EXPECT_EQ(g_raceModIndex, keywordPresent ? kModNotLoaded : 1);
    EXPECT_TRUE(g_baseRaceByKeyword.empty() && g_raceModLists.empty() && g_addonModLists.empty() &&
                g_mergedLists.empty() && g_variantRaces.empty() && g_raceGroups.empty());
    EXPECT_EQ(g_watchedList, nullptr);
    EXPECT_TRUE(sim::CreatedForms().empty());
    // The missing companion arriving later changes nothing: the setup never runs twice.
    sim::AddMod(keywordPresent ? RMF_RACE_COMPANION : RMF_KEYWORD_COMPANION);
    RunSetup();
    EXPECT_TRUE(g_raceModLists.empty());
    EXPECT_TRUE(sim::CreatedForms().empty());
  }
}

TEST_F(SetupTablesTest, MissingFormsLeaveEmptyEntriesInPlace) {
  FamilyOptions options;
  options.addonCompanion = false;
  const Family family = BuildFamily(options);
  // A list the game made at run time carries index 0xFF, like an absent mod: it must not be adopted.
  sim::CreateList(FormId(0xFF, kAddonListIds[3]));
  // Take some forms away by shadowing their IDs with forms of another kind.
  sim::CreateGenericForm(FormId(family.raceIndex, 0xFCAF));
  sim::CreateGenericForm(FormId(family.keywordIndex, kKeywordIds[4]));
  sim::CreateGenericForm(FormId(family.keywordIndex, kWatchedListId));
  sim::CreateGenericForm(FormId(family.raceIndex, kVariantRaceIds[7]));
  RunSetup();
  EXPECT_EQ(g_addonModIndex, kModNotLoaded);
  // The map has no entry for the shadowed keyword, 10 - 1 = 9, whereas the vectors below keep
  // their full length and hold null in the gap, so that later positions don't shift.
  EXPECT_EQ(g_baseRaceByKeyword.size(), 9u);
  ASSERT_EQ(g_raceModLists.size(), 14u);
  // 0xFCAF is the list at position 11; its neighbour at 12 must still be found at its own place.
  EXPECT_EQ(g_raceModLists[11], nullptr);
  EXPECT_EQ(g_raceModLists[12], Host<host::ListForm>(family.raceLists[12]));
  ASSERT_EQ(g_addonModLists.size(), 14u);
  // Entry 3 is the telling one: a list with its local ID exists under 0xFF, and a lookup made with
  // the absent mod's index would pick it up.
  for (std::size_t i = 0; i < 14; ++i) EXPECT_EQ(g_addonModLists[i], nullptr) << i;
  EXPECT_EQ(g_watchedList, nullptr);
  ASSERT_EQ(g_variantRaces.size(), 19u);
  EXPECT_EQ(g_variantRaces[7], nullptr);
  EXPECT_NE(g_variantRaces[8], nullptr);
  EXPECT_EQ(g_mergedLists.size(), 14u);
}

TEST_F(SetupTablesTest, DirectivesOfTheFamilyBecomeGroups) {
  FamilyOptions options;
  // FCB3, a race of the companion, lacks its comma: not one of the group's.
  options.raceCompanionDescription = "Races.\n[##Small|sm|smf|Base||2F9B,FCB1, FCB3##] end";
  const Family family = BuildFamily(options);
  // FCB3 is looked up under load index 7, this mod's own, where no such form exists; the race of
  // that ID belongs to the race companion. The group is therefore created with no races.
  sim::AddMod("RMF Extra.esp", std::string("[##Base|base|base_f|||FCB3,##]"), std::uint8_t{7});
  sim::AddMod("Other.esp", std::string("[##Ignored|x|y|||1,##]"));
  RunSetup();
  // An ASSERT, because at() below would throw on a missing group.
  ASSERT_EQ(g_raceGroups.count("Small"), 1u);
  const RaceGroup& small = g_raceGroups.at("Small");
  EXPECT_EQ(small.maleFolder, "sm");
  EXPECT_EQ(small.femaleFolder, "smf");
  ASSERT_EQ(small.races.size(), 2u);
  EXPECT_EQ(small.races[0], Host<host::RaceForm>(family.variantRaces[0]));
  EXPECT_EQ(small.races[1], Host<host::RaceForm>(family.variantRaces[1]));
  // Base came later in the load order: Small's fallback was resolved when Small was read.
  EXPECT_TRUE(IsDefaultGroup(*small.maleFallback));
  ASSERT_EQ(g_raceGroups.count("Base"), 1u);
  EXPECT_TRUE(g_raceGroups.at("Base").races.empty()) << "ids resolve with the mod's own load index";
  EXPECT_EQ(g_raceGroups.count("Ignored"), 0u);
}

}  // namespace
}  // namespace rmf::test
