// Which archives the game uses, found through the setting and the platform's file search.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "assets/asset_index.h"
#include "assets/mod_archives.h"
#include "setup/build_archive_index.h"
#include "setup/directive_parser.h"
#include "setup/race_group.h"
#include "tests/wine/temp_data_folder.h"
#include "tests/wine/plugin_state.h"

namespace rmf::test {
namespace {

using ArchiveIndexTest = PluginTest;
using Paths = std::vector<std::string>;
constexpr const char* kSetting = "sResourceArchiveList";
constexpr const char* kSection = "Archive";

TEST_F(ArchiveIndexTest, TheSettingIsAskedInOrderAndSplitAsWritten) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    Paths expected;
  };
  const std::vector<Case> cases = {
      {"first collection",
       [] { sim::SetSetting(sim::SettingCollection::First, kSetting, kSection, " One , Two\t,"); },
       {"Data\\One", "Data\\Two\t", "Data\\"}},
      {"second collection only",
       [] { sim::SetSetting(sim::SettingCollection::Second, kSetting, kSection, "B.bsa"); },
       {"Data\\B.bsa"}},
      {"found but null, then second",
       [] {
         sim::SetSettingFoundButNull(sim::SettingCollection::First, kSetting, kSection);
         sim::SetSetting(sim::SettingCollection::Second, kSetting, kSection, "C.bsa");
       },
       {"Data\\C.bsa"}},
      {"null value", [] { sim::SetSetting(sim::SettingCollection::First, kSetting, kSection, std::nullopt); }, {}},
      {"absent", [] {}, {}},
      {"first collection cell empty, then second",
       [] {
         sim::SetSetting(sim::SettingCollection::Second, kSetting, kSection, "D.bsa");
         *reinterpret_cast<void**>(sim::addr::kFirstSettingsCell) = nullptr;
       },
       {"Data\\D.bsa"}},
      {"both collection cells empty",
       [] {
         sim::SetSetting(sim::SettingCollection::First, kSetting, kSection, "E.bsa");
         *reinterpret_cast<void**>(sim::addr::kFirstSettingsCell) = nullptr;
         *reinterpret_cast<void**>(sim::addr::kSecondSettingsCell) = nullptr;
       },
       {}},
  };
  // However the game's collections key their settings, the list is found.
  for (const sim::SettingKeys keys : {sim::SettingKeys::Bare, sim::SettingKeys::WithSection, sim::SettingKeys::Both}) {
    const ScopedSettingKeys keying(keys);
    for (const Case& c : cases) {
      sim::Reset();
      ResetPluginState();
      TempDataFolder data;
      c.arrange();
      BuildArchiveIndex();
      EXPECT_EQ(g_archiveList, c.expected) << c.name << ", keys " << static_cast<int>(keys);
    }
  }
}

TEST_F(ArchiveIndexTest, EachModListsTheArchivesItsNameStartsAndEveryEntryIsIndexedOnce) {
  TempDataFolder data;
  data.AddArchive("Foo.bsa", {{"meshes\\grp", {"A.NIF", "b.dds", "noextension"}}});
  data.AddArchive("FooBar.bsa", {{"meshes\\grp\\sub", {"c.nif"}}, {"meshes\\other", {"d.nif"}}});
  data.AddArchive("Plain.bsa", {{"meshes\\grp", {"e.nif"}}});
  data.AddFile("Foo - Folder.bsa/inside.txt");  // a directory that matches a pattern
  sim::SetSetting(sim::SettingCollection::First, kSetting, kSection, "Foo.bsa");
  sim::AddMod("Foo.abc");
  sim::AddMod("Plain");
  SeedDefaultGroup(g_raceGroups);
  ParseDirectiveText(
      "[##G|grp|grp|||##]", 0, [](std::uint32_t) { return nullptr; }, g_raceGroups);
  BuildArchiveIndex();

  Paths listed(g_archiveList.begin() + 1, g_archiveList.end());
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(g_archiveList.front(), "Data\\Foo.bsa");
  // "Plain" has no dot: the whole name is its base name.
  EXPECT_EQ(listed, (Paths{"Data\\Foo - Folder.bsa", "Data\\Foo.bsa", "Data\\FooBar.bsa", "Data\\Plain.bsa"}));
  EXPECT_EQ(g_archiveFileIndex, (AssetKeySet{"meshes\\grp\\a.nif", "meshes\\grp\\e.nif", "meshes\\grp\\sub\\c.nif"}));
  EXPECT_TRUE(MeshPresent("Meshes\\GRP\\a.nif"));
}

TEST_F(ArchiveIndexTest, AModRecordMissingFromTheTableListsEveryArchive) {
  TempDataFolder data;
  data.AddArchive("One.bsa", {});
  data.AddArchive("Two.bsa", {});
  sim::AddMod("Skyrim.esm");
  // The loaded-mod list ends early (a null record), the count does not.
  sim::AddNullModNode();
  sim::AddMod("Late.esp");
  BuildArchiveIndex();
  Paths listed = g_archiveList;
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (Paths{"Data\\One.bsa", "Data\\Two.bsa"}));
}

// The order on its own, as the preview program asks for it with its own setting and load order:
// the setting's archives as written (duplicates and missing files kept), then each loaded file's,
// in load order, and nothing of an archive that no loaded file's name starts.
TEST_F(ArchiveIndexTest, ArchiveSearchOrderIsTheSettingThenEachLoadedFilesArchives) {
  TempDataFolder data;
  data.AddArchive("Bar.bsa", {});
  data.AddArchive("Foo.bsa", {});
  data.AddArchive("Other.bsa", {});
  EXPECT_EQ(ArchiveSearchOrder(std::string_view("Bar.bsa, Missing.bsa"), {"Bar.esp", "Quux.esm", "Foo.esm"}),
            (Paths{"Data\\Bar.bsa", "Data\\Missing.bsa", "Data\\Bar.bsa", "Data\\Foo.bsa"}));
  EXPECT_EQ(ArchiveSearchOrder(std::nullopt, {"Foo.esm", "Bar.esp"}), (Paths{"Data\\Foo.bsa", "Data\\Bar.bsa"}));
  EXPECT_TRUE(ArchiveSearchOrder(std::nullopt, {"Quux.esm"}).empty());
}

}  // namespace
}  // namespace rmf::test
