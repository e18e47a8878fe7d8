// Hostile data folders and load orders, in the game: archives that vanish, names outside ASCII, a
// megabyte of description, the most mods the game loads.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "assets/asset_index.h"
#include "assets/asset_path.h"
#include "setup/build_archive_index.h"
#include "setup/description_directives.h"
#include "setup/detection.h"
#include "setup/race_group.h"
#include "setup/run_setup.h"
#include "setup/setup_tables.h"
#include "tests/wine/temp_data_folder.h"
#include "tests/wine/plugin_state.h"

namespace rmf::test {
namespace {

using HostileGameTest = PluginTest;

// Runs the setup's stages one by one instead of through RunSetup, because the archive has to
// vanish after g_archiveList is filled and before BuildArchiveIndex runs.
TEST_F(HostileGameTest, AnArchiveGoneBetweenListingAndReadingAddsNothingAndTheOthersCount) {
  TempDataFolder data;
  data.AddArchive("Gone.bsa", {{"meshes\\small\\armor", {"lost.nif"}}});
  data.AddArchive("RMFRace - Meshes.bsa", {{"meshes\\small\\armor", {"kept.nif"}}});
  FamilyOptions options;
  // Both archives hold files under this group's folder, so the folder cannot explain why kept.nif
  // alone is expected.
  options.raceCompanionDescription = "[##Small|small|small|||2F9B,##]";
  BuildFamily(options);
  ASSERT_TRUE(DetectCompanionsAndFillTables());
  ParseDescriptionDirectives();
  // The listing saw it; then it went away before its directory was read.
  g_archiveList.push_back("Data\\Gone.bsa");
  // Names the same file as the entry just pushed; both are relative, so they resolve against the
  // working directory.
  std::filesystem::remove("Data/Gone.bsa");
  BuildArchiveIndex();
  EXPECT_EQ(g_archiveFileIndex, (AssetKeySet{"meshes\\small\\armor\\kept.nif"}));
}

// What the narrow file search reports for a wide name: the ANSI code page's bytes, "?" where it
// has no character.
std::string AnsiBytes(const std::wstring& wide) {
  // With a null buffer the call only measures. The length is passed explicitly, so no terminator
  // is counted and the string holds just the name's bytes. For an empty name both calls fail with
  // 0 and the result is empty.
  const int size =
      WideCharToMultiByte(CP_ACP, 0, wide.c_str(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.c_str(), static_cast<int>(wide.size()), narrow.data(), size, nullptr, nullptr);
  return narrow;
}

TEST_F(HostileGameTest, FileNamesOutsideAsciiBecomeTheNarrowNamesTheGameWouldUse) {
  TempDataFolder data;
  const std::wstring names[] = {L"Pl\u00e2te.NIF", L"\u65e5\u672c.nif", L"\u00c9p\u00e9e_1.nif"};
  for (const std::wstring& name : names) {
    const std::filesystem::path path = std::filesystem::path(L"Data\\meshes\\uni") / name;
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete before
    // RunSetup scans. Passing a path object keeps the wide name unconverted.
    std::ofstream(path) << "x";
  }
  FamilyOptions options;
  options.raceCompanionDescription = "[##Uni|uni|uni|||2F9B,##]";
  BuildFamily(options);
  RunSetup();
  AssetKeySet expected;
  for (const std::wstring& name : names) {
    const std::string key = LowerAscii("meshes\\uni\\" + AnsiBytes(name));
    expected.insert(key);
  }
  EXPECT_EQ(g_looseFileIndex, expected);
}

TEST_F(HostileGameTest, AMegabyteDescriptionIsReadToItsEnd) {
  TempDataFolder data;
  data.AddFile("meshes/tail/armor/a/m_0.nif");
  std::string description;
  // Stops at the first length of 1 MiB or more: 14,170 copies of the 74-byte sentence give
  // 1,048,580 bytes. The block appended afterwards therefore starts beyond the 1 MiB mark.
  while (description.size() < (1u << 20))
    description += "A long story about races, with stray closers ##] and separators | , here. ";
  description += "[##Tail|tail|tail|||2F9B,##]";
  FamilyOptions options;
  options.raceCompanionDescription = description;
  const Family f = BuildFamily(options);
  sim::AddonSpec spec;
  spec.primaryRace = f.baseRaces[0];
  // Only the first model is set. Putting the group's folder "tail" in front of it gives the loose
  // file added above.
  spec.models = {"armor\\a\\m_0.nif", "", "", ""};
  sim::ArmorForm* armor = sim::CreateArmor(FormId(0, 0x700));
  sim::ArmorAttachAddon(armor, sim::CreateAddon(FormId(0, 0x800), spec));
  RunSetup();
  // One add-on was attached, so 2 means one variant was appended. It is an ASSERT because the next
  // check reads slots[1].
  ASSERT_EQ(armor->addons.count, 2u) << "one group, from the block at the very end";
  EXPECT_EQ(sim::ModelPath(static_cast<sim::ArmorAddonForm*>(armor->addons.slots[1])->models[0]),
            "tail\\armor\\a\\m_0.nif");
}

// 255 mods, the most the game loads: the companions last, a family mod and archives far down.
TEST_F(HostileGameTest, ALoadOrderOf255ModsIsReadToTheLastMod) {
  TempDataFolder data;
  data.AddArchive("Filler250 - Meshes.bsa", {{"meshes\\late\\armor", {"far.nif"}}});
  data.AddArchive("RMFAdd - Meshes.bsa", {{"meshes\\late\\armor", {"last.nif"}}});
  FamilyOptions options;
  // Fills indices 1 to 251 after the base game at 0, which leaves 252, 253 and 254 for the three
  // companions. The one mod with a description sits at index 200, and Filler250.esp, whose name
  // the first archive carries, at 250.
  for (unsigned i = 1; i < 252; ++i) {
    if (i == 200) {
      options.modsBefore.push_back({std::string(RMF_FAMILY_PREFIX) + "Late.esp", "[##Late|late|late|||2F9B,##]"});
    } else {
      options.modsBefore.push_back({"Filler" + std::to_string(i) + ".esp", std::nullopt});
    }
  }
  const Family f = BuildFamily(options);
  ASSERT_EQ(f.addonIndex, 254);

  RunSetup();
  EXPECT_EQ(g_keywordModIndex, f.keywordIndex);
  EXPECT_EQ(g_raceModIndex, f.raceIndex);
  EXPECT_EQ(g_addonModIndex, f.addonIndex);
  EXPECT_EQ(g_mergedLists.size(), 14u);
  EXPECT_NE(g_watchedList, nullptr);
  EXPECT_TRUE(g_raceGroups.contains("Late"));
  // 254 is the last index of a full load order, so a table filled one entry short would fail here.
  EXPECT_NE(g_modFileTable[254], nullptr);
  EXPECT_EQ(g_archiveFileIndex, (AssetKeySet{"meshes\\late\\armor\\far.nif", "meshes\\late\\armor\\last.nif"}));
}

}  // namespace
}  // namespace rmf::test
