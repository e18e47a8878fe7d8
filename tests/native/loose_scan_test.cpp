#include "assets/loose_scan.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "game_directory.h"
#include "setup/index_loose_files.h"
#include "setup/race_group.h"
#include "testsupport/unreported_links.h"

namespace rmf {
namespace {

namespace fs = std::filesystem;
using Keys = AssetKeySet;

// Runs in a fresh directory that holds Data/meshes, as the game's working directory does.
using LooseScan = test::InGameDirectory;

TEST_F(LooseScan, RecordsFilesAtAnyDepthAsLowerCasedBackslashKeys) {
  Touch("Armor/Foo/Sub/Plate.XYZ");
  Touch("Armor/Foo/helm.nif");
  Touch("Armor/Foo/Deep/er/still/BOOTS.nif");
  fs::create_directories("Data/meshes/Armor/Foo/EmptyDir");
  Touch("Armor/Other/outside.nif");
  AddGroup("Foo", "Armor\\Foo", "FOUTRE LE CAMP");
  IndexLooseFiles();
  EXPECT_EQ((Keys{"meshes\\armor\\foo\\sub\\plate.xyz", "meshes\\armor\\foo\\helm.nif",
                  "meshes\\armor\\foo\\deep\\er\\still\\boots.nif"}),
            g_looseFileIndex);
}

TEST_F(LooseScan, SeparatorsOfTheFolderDoNotChangeTheKeys) {
  Touch("armor/foo/sub/a.nif");
  for (const char* folder : {"armor/foo", "armor\\foo", "armor\\foo\\", "armor/foo/"}) {
    Clear();
    AddGroup("Foo", folder, folder);
    IndexLooseFiles();
    EXPECT_EQ((Keys{"meshes\\armor\\foo\\sub\\a.nif"}), g_looseFileIndex) << folder;
  }
}

TEST_F(LooseScan, SharedFoldersMissingFoldersAndTheDefaultGroup) {
  Touch("a/one.nif");
  Touch("b/two.nif");
  Touch("top.nif");  // directly in the mesh folder: only an empty folder would reach it
  SeedDefaultGroup(g_raceGroups);
  AddGroup("A", "a", "a");
  AddGroup("Also", "missing", "a");
  AddGroup("B", "FOUTRE LE CAMP", "b");
  AddGroup("Gone", "nowhere/at/all", "nowhere");
  AddGroup("Long", std::string(5000, 'x'), std::string(300, 'y') + "/" + std::string(300, 'z'));
  IndexLooseFiles();
  EXPECT_EQ((Keys{"meshes\\a\\one.nif", "meshes\\b\\two.nif"}), g_looseFileIndex);
}

TEST_F(LooseScan, FoldersEscapingTheMeshFolderAreNotWalked) {
  fs::create_directories("Data/secret");
  std::ofstream("Data/secret/key.nif") << "x";
  AddGroup("Up", "../secret", "a/../../secret");
  AddGroup("Abs", (root_ / "Data/secret").string(), "C:\\x");
  IndexLooseFiles();
  EXPECT_TRUE(g_looseFileIndex.empty());
}

TEST_F(LooseScan, DirectoryLinksAreListedButNotEntered) {
  Touch("foo/a.nif");
  std::error_code error;
  fs::create_directory_symlink(fs::absolute("Data/meshes/foo"), "Data/meshes/foo/loop", error);
  if (error) GTEST_SKIP() << "no symlinks here: " << error.message();
  fs::create_symlink(fs::absolute("Data/meshes/foo/a.nif"), "Data/meshes/foo/link.nif");
  fs::create_symlink("does-not-exist", "Data/meshes/foo/dangling.nif");
  AddGroup("Foo", "foo", "foo");
  IndexLooseFiles();
  // The loop is a directory (not recorded, not entered); links to files and dangling links are
  // recorded like files.
  EXPECT_EQ((Keys{"meshes\\foo\\a.nif", "meshes\\foo\\link.nif", "meshes\\foo\\dangling.nif"}), g_looseFileIndex);
}

TEST_F(LooseScan, WhereLinksGoUnreportedNoDirectoryOnTheWalkPathIsEnteredAgain) {
  Touch("foo/a.nif");
  Touch("foo/sub/b.nif");
  Touch("bar/c.nif");
  std::error_code error;
  fs::create_directory_symlink(".", "Data/meshes/foo/self", error);
  if (error) GTEST_SKIP() << "no symlinks here: " << error.message();
  fs::create_directory_symlink("..", "Data/meshes/foo/sub/up");
  fs::create_directory_symlink("../..", "Data/meshes/foo/sub/meshes");
  AddGroup("Foo", "foo", "FOUTRE LE CAMP");
  ScanLooseFiles(GroupMeshFolders(g_raceGroups), 1'000'000, &testsupport::ListDirectoryHidingLinks);
  // Entered, as nothing says they are links, up to a directory that is already open: foo.
  EXPECT_EQ((Keys{"meshes\\foo\\a.nif", "meshes\\foo\\sub\\b.nif", "meshes\\foo\\sub\\meshes\\bar\\c.nif"}),
            g_looseFileIndex);
}

// Every directory with one file index, as directories of different volumes can have in a virtual
// folder that merges them.
bool ListWithOneFileIndex(const fs::path& directory, std::size_t maxEntries, DirectoryListing& listing) {
  const bool listed = ListDirectory(directory, maxEntries, listing);
  listing.identity = {0, 42};
  return listed;
}
bool VolumePerDirectory(const fs::path& directory, std::uint64_t& volume) {
  volume = std::hash<std::string>{}(fs::weakly_canonical(directory).string());
  return true;
}
bool OneVolume(const fs::path&, std::uint64_t& volume) {
  volume = 7;
  return true;
}
bool NoVolume(const fs::path&, std::uint64_t&) { return false; }

TEST_F(LooseScan, ADirectoryThatSharesAFileIndexIsEnteredOnlyOnAnotherVolume) {
  Touch("foo/a.nif");
  Touch("foo/sub/b.nif");
  Touch("foo/sub/deeper/c.nif");
  struct Case {
    VolumeReader volumeOf;
    Keys keys;
  };
  for (const Case& c : std::vector<Case>{
           {&VolumePerDirectory, {"meshes\\foo\\a.nif", "meshes\\foo\\sub\\b.nif", "meshes\\foo\\sub\\deeper\\c.nif"}},
           // The same folder seen again, or no way to tell: not entered.
           {&OneVolume, {"meshes\\foo\\a.nif"}},
           {&NoVolume, {"meshes\\foo\\a.nif"}},
       }) {
    Clear();
    AddGroup("Foo", "foo", "FOUTRE LE CAMP");
    ScanLooseFiles(GroupMeshFolders(g_raceGroups), 1'000'000, &ListWithOneFileIndex, c.volumeOf);
    EXPECT_EQ(c.keys, g_looseFileIndex);
  }
}

TEST_F(LooseScan, TheEntryBudgetEndsTheWholeScanKeepingWhatWasFound) {
  Touch("a/1.nif");
  Touch("a/2.nif");
  Touch("b/3.nif");
  for (std::size_t budget = 0; budget <= 3; ++budget) {
    Clear();
    AddGroup("A", "a", "FOUTRE LE CAMP");
    AddGroup("B", "b", "FOUTRE LE CAMP");
    ScanLooseFiles(GroupMeshFolders(g_raceGroups), budget, &ListDirectory);
    // Group A comes first and takes two entries; group B is reached with the third.
    EXPECT_EQ(g_looseFileIndex.size(), budget);
    EXPECT_EQ(g_looseFileIndex.contains("meshes\\b\\3.nif"), budget == 3) << budget;
  }
}

TEST_F(LooseScan, UnreadableSubdirectoryDoesNotStopTheScan) {
  // Root reads every folder whatever its permissions: the case cannot arise.
  if (geteuid() == 0) GTEST_SKIP() << "running as root, no folder is unreadable";
  Touch("foo/a.nif");
  Touch("foo/locked/hidden.nif");
  Touch("foo/z/b.nif");
  fs::permissions("Data/meshes/foo/locked", fs::perms::none);
  AddGroup("Foo", "foo", "foo");
  IndexLooseFiles();
  fs::permissions("Data/meshes/foo/locked", fs::perms::owner_all);
  EXPECT_TRUE(g_looseFileIndex.contains("meshes\\foo\\a.nif"));
  EXPECT_TRUE(g_looseFileIndex.contains("meshes\\foo\\z\\b.nif"));
}

}  // namespace
}  // namespace rmf
