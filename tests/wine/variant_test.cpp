// Armor addon variants built inside the simulated game, from directives, loose files and archives.
#include <gtest/gtest.h>

#include <set>

#include "assets/asset_index.h"
#include "setup/build_archive_index.h"
#include "assets/loose_scan.h"
#include "setup/addon_variants.h"
#include "setup/description_directives.h"
#include "setup/detection.h"
#include "setup/run_setup.h"
#include "tests/wine/temp_data_folder.h"
#include "tests/wine/plugin_state.h"

namespace rmf::test {
namespace {

// Races of the group: R0 stands for the addon's primary race, R1 for a race the addon serves
// twice, R2 for nothing the addon serves, R3 for both (two keywords).
struct World {
  Family family;
  sim::RaceForm* primary = nullptr;
  sim::RaceForm* served = nullptr;
  sim::ArmorForm* armor = nullptr;
  sim::ArmorAddonForm* source = nullptr;
  std::vector<void*> originalAddons;
};

std::string Description(const std::string& blocks) { return "A race mod.\n" + blocks + "\nThanks."; }

World BuildWorld(const std::string& directives) {
  World world;
  FamilyOptions options;
  options.raceCompanionDescription = Description(directives);
  // Keywords no base race stands for, made before and after the mapped ones: the plugin orders
  // keywords by address, so one sorts before them all and one after.
  sim::KeywordForm* unmappedFirst = sim::CreateKeyword(FormId(0, 0x5001));
  world.family = BuildFamily(options);
  Family& f = world.family;
  world.primary = f.baseRaces[0];
  world.served = f.baseRaces[1];
  sim::KeywordForm* unmapped = sim::CreateKeyword(FormId(f.keywordIndex, 0x5000));
  sim::SetRaceKeywords(f.variantRaces[0], {f.keywords[0]});
  sim::SetRaceKeywords(f.variantRaces[1], {f.keywords[1]});
  const auto address = [](const void* form) { return reinterpret_cast<std::uintptr_t>(form); };
  for (const sim::KeywordForm* mapped : f.keywords)
    if (address(unmappedFirst) > address(mapped) || address(unmapped) < address(mapped))
      ADD_FAILURE() << "the game made the unmapped keywords elsewhere than around the mapped ones";
  sim::SetRaceKeywords(f.variantRaces[2], {unmappedFirst, unmapped});
  sim::SetRaceKeywords(f.variantRaces[3], {f.keywords[0], f.keywords[1]});

  sim::AddonSpec spec;
  spec.primaryRace = world.primary;
  spec.additionalRaces = {world.served, f.baseRaces[2], world.served};
  spec.models = {"Armor\\Iron\\Cuirass_0.nif", "Armor\\Iron\\F\\Cuirass_0.nif", "Armor\\Iron\\Cuirass_1.nif",
                 "Armor\\Iron\\F\\Cuirass_1.nif"};
  spec.modelWord14 = {0x1234, 0, 0, 0x4444};
  spec.modelWord18 = {0x5678, 0x9999, 0, 0x5555};
  spec.word20 = 0x20;
  spec.word24 = 0x24;
  spec.wordC0 = 0xC0;
  spec.word1C = 0x1C;
  spec.wordA4 = 0xA4;  // the last word of model record 3's copied bytes
  spec.byte28 = 0x28;
  spec.byte29 = 0x29;
  spec.pairedModel[0] = 1;
  spec.pairedModel[1] = 1;
  world.source = sim::CreateAddon(FormId(0, 0x800), spec);

  sim::AddonSpec noRace = spec;
  noRace.primaryRace = nullptr;
  sim::AddonSpec unflagged = spec;
  unflagged.primaryRace = sim::CreateRace(FormId(0, 0x900), 0);

  world.armor = sim::CreateArmor(FormId(0, 0x700));
  sim::ArmorAttachAddon(world.armor, world.source);
  sim::ArmorAttachAddon(world.armor, sim::CreateAddon(FormId(0, 0x801), noRace));
  sim::ArmorAttachAddon(world.armor, sim::CreateAddon(0xFF000802, spec));
  sim::ArmorAttachAddon(world.armor, sim::CreateAddon(FormId(0, 0x803), unflagged));
  sim::CreateArmor(FormId(0, 0x701));  // no addons at all
  world.originalAddons = Entries(world.armor->addons);
  return world;
}

const char* kSmall = "[##Small|small|smallf|||2F9B,FCB1,FCB3,FCB5,##]";

void LayOutMeshes(TempDataFolder& data) {
  data.AddFile("meshes/small/armor/iron/cuirass_0.nif");
  data.AddFile("meshes/smallf/armor/iron/f/cuirass_0.nif");
  // The race companion's archive, found through its file name.
  data.AddArchive("RMFRace - Meshes.bsa", {{"meshes\\smallf\\armor\\iron\\f", {"Cuirass_1.NIF"}}});
}

sim::ArmorAddonForm* AddonAt(const sim::ArmorForm* armor, std::size_t i) {
  return static_cast<sim::ArmorAddonForm*>(armor->addons.slots[i]);
}

// The setup's stretches before the variants, so that a test can change the game just before them.
bool RunSetupBeforeVariants() { return RunSetupUpTo("BuildAddonRaceVariants"); }

using VariantTest = PluginTest;

// The setup fills the armor's addon array and each variant's race array while game threads run:
// the publication checker watches both from the moment the game makes them (a diagnostic fails the
// test). Two groups: the armor's array grows once for both variants, the second goes into room.
TEST_F(VariantTest, TheArmorsAndVariantsArraysPublishEachAppendInOrder) {
  TempDataFolder data;
  LayOutMeshes(data);
  sim::StartPublicationChecker();
  const World world = BuildWorld(std::string(kSmall) + "[##Tall|tall|tallf|||FCB7,2F9B,##]");
  const std::size_t before = sim::PublicationStoresObserved();
  RunSetup();
  const std::size_t stores = sim::PublicationStoresObserved() - before;
  sim::StopPublicationChecker();
  ASSERT_EQ(world.armor->addons.count, 6u);
  EXPECT_EQ(AddonAt(world.armor, 4)->additionalRaces.count + AddonAt(world.armor, 5)->additionalRaces.count, 7u);
  EXPECT_GE(stores, 2 * (2 + 7)) << "each slot and count store of both arrays seen";
}

TEST_F(VariantTest, OneVariantPerEligibleAddonWithTheGroupsRacesAndMeshes) {
  TempDataFolder data;
  LayOutMeshes(data);
  const World world = BuildWorld(kSmall);
  RunSetup();

  ASSERT_EQ(world.armor->addons.count, 5u);
  EXPECT_LE(world.armor->addons.count, world.armor->addons.capacity);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(world.armor->addons.slots[i], world.originalAddons[i]);
  const sim::ArmorAddonForm* variant = AddonAt(world.armor, 4);
  const Family& f = world.family;

  EXPECT_EQ(variant->primaryRace, nullptr);
  EXPECT_EQ(Entries(variant->additionalRaces),
            (std::vector<void*>{f.variantRaces[0], f.variantRaces[1], f.variantRaces[1], f.variantRaces[3],
                                f.variantRaces[3], f.variantRaces[3]}));
  EXPECT_EQ(sim::ModelPath(variant->models[0]), "small\\Armor\\Iron\\Cuirass_0.nif");
  EXPECT_EQ(sim::ModelPath(variant->models[1]), "smallf\\Armor\\Iron\\F\\Cuirass_0.nif");
  // Not in the group's folder: the source's own mesh, its paired "_1" turned into "_0".
  EXPECT_EQ(sim::ModelPath(variant->models[2]), "Armor\\Iron\\Cuirass_0.nif");
  EXPECT_EQ(sim::ModelPath(variant->models[3]), "smallf\\Armor\\Iron\\F\\Cuirass_1.nif");
  EXPECT_EQ(variant->pairedModel[0], 0) << "a male model reached the default group";
  EXPECT_EQ(variant->pairedModel[1], 1);
  EXPECT_EQ(variant->word20, 0x20u);
  EXPECT_EQ(variant->word24, 0x24u);
  EXPECT_EQ(variant->wordC0, 0xC0u);
  EXPECT_EQ(variant->byte28, 0x28);
  EXPECT_EQ(variant->byte29, 0x29);
  EXPECT_EQ(variant->models[0].word14, 0x1234u);
  EXPECT_EQ(variant->models[0].word18, 0x5678u);
  EXPECT_EQ(variant->models[1].word18, 0u) << "record 1 carries no data: nothing copied";
  EXPECT_EQ(variant->models[3].word14, 0x4444u);
  EXPECT_EQ(variant->models[3].word18, 0x5555u);
  EXPECT_EQ(variant->wordA4, 0xA4u) << "record 3's twelve bytes end in the addon's word at +0xA4";
  EXPECT_EQ(variant->word1C, 0u) << "+0x1C stays as the game made it";
  const sim::AddonInitRecord init = sim::AddonInitOf(variant);
  EXPECT_EQ(init.calls, 1);
  EXPECT_TRUE(init.calledBeforeFieldWrites);
  // The source addon is untouched.
  EXPECT_EQ(sim::ModelPath(world.source->models[0]), "Armor\\Iron\\Cuirass_0.nif");
  EXPECT_EQ(world.source->additionalRaces.count, 3u);
}

// A game that keeps the model path pointer reads each variant's text for as long as it runs, and
// may meanwhile change a source addon's data, freeing the texts it had: a variant whose path is
// the source's own must hold a text of its own.
TEST_F(VariantTest, VariantTextsOutliveTheSourceAddonsOwnTexts) {
  const ScopedModelPathMode keeping(sim::ModelPathMode::KeepPointer);
  TempDataFolder data;
  LayOutMeshes(data);
  const World world = BuildWorld(std::string("[##Tall|tall|tall|||##]") + kSmall);
  RunSetup();
  ASSERT_EQ(world.armor->addons.count, 6u);
  auto variantPaths = [&world] {
    std::vector<std::string> paths;
    for (std::size_t i = 4; i < 6; ++i)
      for (const sim::ModelRecord& model : AddonAt(world.armor, i)->models) paths.push_back(sim::ModelPath(model));
    return paths;
  };
  const std::vector<std::string> before = variantPaths();
  ASSERT_EQ(before[4], sim::ModelPath(world.source->models[0])) << "the tall group has no meshes: the source's path";

  for (void* addon : world.originalAddons)
    for (unsigned k = 0; k < 4; ++k)
      sim::AddonReplaceModelText(static_cast<sim::ArmorAddonForm*>(addon), k, "changed\\later.nif");
  EXPECT_EQ(variantPaths(), before);
  sim::CheckKeptModelPaths();
  EXPECT_EQ(sim::Diagnostics(), std::vector<std::string>{});
}

TEST_F(VariantTest, GroupsAddVariantsInKeyOrderAfterTheArmorsOwnAddons) {
  TempDataFolder data;
  const World world = BuildWorld(std::string("[##Tall|tall|tall|||##]") + kSmall);
  RunSetup();
  ASSERT_EQ(world.armor->addons.count, 6u);
  const sim::ArmorAddonForm* small = AddonAt(world.armor, 4);
  const sim::ArmorAddonForm* tall = AddonAt(world.armor, 5);
  EXPECT_EQ(small->additionalRaces.count, 6u);
  EXPECT_EQ(tall->additionalRaces.count, 0u) << "a group without races still gets its variant";
  const std::vector<sim::CreatedForm> created = sim::CreatedForms();
  ASSERT_EQ(created.size(), 16u);  // 14 merged lists, then the variants in creation order
  EXPECT_EQ(created[14].form, small);
  EXPECT_EQ(created[15].form, tall);
}

TEST_F(VariantTest, OnlyTheDefaultGroupChangesNothing) {
  TempDataFolder data;
  const World world = BuildWorld("no directives here");
  RunSetup();
  EXPECT_EQ(Entries(world.armor->addons), world.originalAddons);
}

TEST_F(VariantTest, AFactoryThatMakesNoAddonSkipsTheVariant) {
  for (const sim::FactoryMode mode : {sim::FactoryMode::ReturnNull, sim::FactoryMode::ReturnOtherKind}) {
    sim::Reset();
    ResetPluginState();
    TempDataFolder data;
    const World world = BuildWorld(kSmall);
    sim::SetFactoryMode(sim::Factory::Addon, mode);
    RunSetup();
    EXPECT_EQ(Entries(world.armor->addons), world.originalAddons);
  }
}

TEST_F(VariantTest, HeapFailuresDropWhatDoesNotFitAndKeepArraysConsistent) {
  TempDataFolder data;
  const World world = BuildWorld(kSmall);
  ASSERT_TRUE(RunSetupBeforeVariants());
  sim::FailAllAllocations();
  BuildAddonRaceVariants();
  sim::StopFailingAllocations();
  EXPECT_EQ(Entries(world.armor->addons), world.originalAddons) << "a variant left out is never seen";
  EXPECT_LE(world.armor->addons.count, world.armor->addons.capacity);
  EXPECT_GT(sim::GetHeapStats().failedAllocations, 0u);
}

TEST_F(VariantTest, AFailedAdditionalRaceKeepsTheVariant) {
  // The variant's six races ask for one block of six slots first (allocation 1). When the heap
  // refuses it, the first race asks for one slot (allocation 2) and the other five for one block
  // again: only a race whose own slot cannot be had is left out.
  struct Case {
    std::set<std::uint32_t> failing;
    std::uint32_t races;
  };
  for (const Case& c : {Case{{1}, 6}, Case{{1, 2}, 5}, Case{{1, 3}, 6}, Case{{1, 3, 4}, 5}}) {
    SCOPED_TRACE(::testing::PrintToString(c.failing));
    sim::Reset();
    ResetPluginState();
    TempDataFolder data;
    const World world = BuildWorld(kSmall);
    ASSERT_TRUE(RunSetupBeforeVariants());
    sim::FailAllocations(c.failing);
    BuildAddonRaceVariants();
    sim::StopFailingAllocations();
    ASSERT_EQ(world.armor->addons.count, 5u);
    const sim::ArmorAddonForm* variant = AddonAt(world.armor, 4);
    EXPECT_EQ(variant->additionalRaces.count, c.races);
    EXPECT_LE(variant->additionalRaces.count, variant->additionalRaces.capacity);
  }
}

}  // namespace
}  // namespace rmf::test
