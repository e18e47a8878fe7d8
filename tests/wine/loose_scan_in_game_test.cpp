// The loose scan inside the game, on data folders that hold links to folders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/asset_index.h"
#include "assets/loose_scan.h"
#include "setup/directive_parser.h"
#include "setup/index_loose_files.h"
#include "setup/race_group.h"
#include "tests/wine/temp_data_folder.h"
#include "tests/wine/plugin_state.h"
#include "testsupport/unreported_links.h"

namespace rmf::test {
namespace {

using LooseScanTest = PluginTest;
using Keys = AssetKeySet;

// Both paths are written like those given to AddFile: path is where the link appears, target the
// folder it leads to.
struct Link {
  const char* path;
  const char* target;
};

// Two group folders, "loop" with files at two depths and "sibling".
void LayOutGroupFolders(TempDataFolder& data, const std::vector<Link>& links) {
  data.AddFile("meshes/loop/top.nif");
  data.AddFile("meshes/loop/a/one.nif");
  data.AddFile("meshes/loop/b/two.nif");
  data.AddFile("meshes/sibling/s.nif");
  // Links come after the files, so every target folder already exists.
  for (const Link& link : links) data.AddDirectoryLink(link.path, link.target);
}

const Keys kRealFiles = {"meshes\\loop\\top.nif", "meshes\\loop\\a\\one.nif", "meshes\\loop\\b\\two.nif",
                         "meshes\\sibling\\s.nif"};

// Both groups come from directive text, as they would from a mod's description. The lookup can
// answer null for everything because the blocks list no race IDs.
void SeedGroups() {
  SeedDefaultGroup(g_raceGroups);
  ParseDirectiveText(
      "[##Loop|loop|loop|||##][##Sibling|sibling|sibling|||##]", 0, [](std::uint32_t) { return nullptr; },
      g_raceGroups);
}

TEST_F(LooseScanTest, LinksToFoldersAreNeitherRecordedNorEntered) {
  struct Case {
    const char* name;
    std::vector<Link> links;
  };
  const std::vector<Case> cases = {
      {"a link to its own folder", {{"meshes/loop/self", "meshes/loop"}}},
      {"two links to their own folder (the walk would fan out)",
       {{"meshes/loop/self", "meshes/loop"}, {"meshes/loop/again", "meshes/loop"}}},
      {"two folders linking to each other",
       {{"meshes/loop/a/toB", "meshes/loop/b"}, {"meshes/loop/b/toA", "meshes/loop/a"}}},
      {"a link back up to the mesh folder", {{"meshes/loop/a/up", "meshes"}}},
      {"a link to a sibling group's folder", {{"meshes/loop/other", "meshes/sibling"}}},
  };
  // SetUp runs once for the whole test, so each case needs its own reset and its own folder;
  // otherwise keys or links of one case could show up in the next.
  for (const Case& c : cases) {
    ResetPluginState();
    TempDataFolder data;
    LayOutGroupFolders(data, c.links);
    SeedGroups();
    IndexLooseFiles();
    // Full equality catches both directions: a key reached through a link, and a real file lost
    // because a link beside it ended the walk early.
    EXPECT_EQ(g_looseFileIndex, kRealFiles) << c.name;
  }
}

// Windows (and Wine) give a directory reached through a link the file index of its target, so the
// guard by identity holds even where the link itself went unnoticed.
TEST_F(LooseScanTest, WhereLinksGoUnreportedNoDirectoryOnTheWalkPathIsEnteredAgain) {
  struct Case {
    const char* name;
    std::vector<Link> links;
    Keys alsoReached;
  };
  // In the first case both links have the identity of meshes/loop, already on the walk path, so
  // they add nothing. In the second, the walk goes loop, a, up; "up" is the mesh folder, which is
  // not on the path, so it is entered. Inside it "loop" is refused, while "sibling" is new and
  // yields s.nif under the longer name.
  const std::vector<Case> cases = {
      {"two links to their own folder",
       {{"meshes/loop/self", "meshes/loop"}, {"meshes/loop/again", "meshes/loop"}},
       {}},
      {"a link back up to the mesh folder", {{"meshes/loop/a/up", "meshes"}}, {"meshes\\loop\\a\\up\\sibling\\s.nif"}},
  };
  for (const Case& c : cases) {
    ResetPluginState();
    TempDataFolder data;
    LayOutGroupFolders(data, c.links);
    SeedGroups();
    // Called directly rather than through IndexLooseFiles, because this function takes the
    // directory lister as an argument and so accepts one that hides links.
    ScanLooseFiles(GroupMeshFolders(g_raceGroups), 1'000'000, &testsupport::ListDirectoryHidingLinks);
    Keys expected = kRealFiles;
    expected.insert(c.alsoReached.begin(), c.alsoReached.end());
    EXPECT_EQ(g_looseFileIndex, expected) << c.name;
  }
}

}  // namespace
}  // namespace rmf::test
