#include "assets/archive_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "assets/asset_path.h"
#include "clean_globals.h"
#include "testsupport/reference_models.h"

namespace rmf {
namespace {

using Strings = std::vector<std::string>;

TEST(ArchiveList, SplitsOnCommasAndTrimsSpacesOnly) {
  const struct {
    std::string value;
    Strings paths;
  } cases[] = {
      {" One , Two", {"Data\\One", "Data\\Two"}},
      {"Skyrim - Meshes.bsa", {"Data\\Skyrim - Meshes.bsa"}},
      {"A,", {"Data\\A", "Data\\"}},
      {",", {"Data\\", "Data\\"}},
      {"", {"Data\\"}},
      {"   ", {"Data\\"}},
      {"\tA ,B\t", {"Data\\\tA", "Data\\B\t"}},
      {"A,,B", {"Data\\A", "Data\\", "Data\\B"}},
      {" a  b ", {"Data\\a  b"}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.paths, SplitArchiveList(c.value)) << '"' << c.value << '"';
}

TEST(ArchiveList, PatternIsBaseNameStarAndArchiveExtension) {
  EXPECT_EQ("Foo*.bsa", ArchivePatternForMod("Foo.abc"));
  EXPECT_EQ("Foo.Bar*.bsa", ArchivePatternForMod("Foo.Bar.esp"));
  EXPECT_EQ("NoDot*.bsa", ArchivePatternForMod("NoDot"));
  EXPECT_EQ("*.bsa", ArchivePatternForMod(""));
  EXPECT_EQ("*.bsa", ArchivePatternForMod(".esp"));
}

class ArchiveIndex : public test::CleanGlobals {};

TEST_F(ArchiveIndex, KeepsEntriesHoldingAGroupFolderAnywhere) {
  AddGroup("Foo", "foo", "FOUTRE LE CAMP");
  AddGroup("Bar", "FOUTRE LE CAMP", "bar\\female");
  IndexArchiveEntries({"meshes\\foo/helm.nif", "meshes\\food/cake.nif", "other\\foo/x.nif", "meshes\\bar\\female/a.nif",
                       "meshes\\bar/a.nif", "meshes\\baz/a.nif", "foutre le camp/a.nif"},
                      GroupMeshFolders(g_raceGroups));
  EXPECT_EQ((AssetKeySet{"meshes\\foo\\helm.nif", "meshes\\food\\cake.nif", "other\\foo\\x.nif",
                         "meshes\\bar\\female\\a.nif"}),
            g_archiveFileIndex);
}

TEST_F(ArchiveIndex, SkipsTheDefaultGroupAndUnmatchedFolders) {
  SeedDefaultGroup(g_raceGroups);  // empty folders: would match everything if it were not skipped
  IndexArchiveEntries({"meshes\\a/b.nif"}, GroupMeshFolders(g_raceGroups));
  EXPECT_TRUE(g_archiveFileIndex.empty());
  // Folders are used as stored: capitals never occur in the lower-cased entries.
  AddGroup("Caps", "Foo", "FOO");
  IndexArchiveEntries({"meshes\\foo/b.nif"}, GroupMeshFolders(g_raceGroups));
  EXPECT_TRUE(g_archiveFileIndex.empty());
  // A group folder that is empty (only possible when set directly) occurs in every entry.
  AddGroup("Empty", "", "x");
  IndexArchiveEntries({"meshes\\a/b.nif"}, GroupMeshFolders(g_raceGroups));
  EXPECT_EQ(AssetKeySet{"meshes\\a\\b.nif"}, g_archiveFileIndex);
}

TEST_F(ArchiveIndex, ReadingAnArchiveTwiceChangesNothing) {
  AddGroup("Foo", "foo", "foo");
  const Strings entries = {"meshes\\foo/a.nif", "meshes\\foo/b.nif"};
  IndexArchiveEntries(entries, GroupMeshFolders(g_raceGroups));
  const auto once = g_archiveFileIndex;
  IndexArchiveEntries(entries, GroupMeshFolders(g_raceGroups));
  EXPECT_EQ(once, g_archiveFileIndex);
}

// The one-pass matcher gives exactly the per-group substring rule, on random folders and entries
// over a small alphabet (so that overlaps, shared prefixes and repeats are common) and over every
// byte. Each round's entries arrive as three archives of different lengths through one matcher, so
// folders longer than the entries so far are left out and taken in when a longer entry comes.
TEST_F(ArchiveIndex, OnePassMatchesThePerGroupRuleOnRandomInput) {
  std::mt19937 random(12345);
  std::string_view alphabet;
  const auto randomText = [&](std::size_t maxLength) {
    std::string text(random() % (maxLength + 1), ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    return text;
  };
  std::string everyByte(256, '\0');
  for (std::size_t b = 0; b < everyByte.size(); ++b) everyByte[b] = static_cast<char>(b);
  for (int round = 0; round < 300; ++round) {
    Clear();
    SeedDefaultGroup(g_raceGroups);
    alphabet = round % 3 == 2 ? std::string_view(everyByte) : "ab/\\.Fn";
    const int groups = static_cast<int>(random() % 6);
    for (int g = 0; g < groups; ++g) {
      // Mostly non-empty folders; now and then an empty one.
      const auto folder = [&] { return random() % 20 == 0 ? std::string() : randomText(9) + "a"; };
      AddGroup("G" + std::to_string(g), folder(), folder());
    }
    Strings entries;
    GroupFolderMatcher groupFolders;
    for (const std::size_t longest : {4u, 12u, 7u}) {
      Strings archive;
      for (int e = 0; e < 15; ++e) archive.push_back(randomText(longest));
      IndexArchiveEntries(archive, GroupMeshFolders(g_raceGroups), groupFolders);
      entries.insert(entries.end(), archive.begin(), archive.end());
    }
    ASSERT_EQ(testsupport::IndexEntriesLiterally(entries, g_raceGroups), g_archiveFileIndex) << "round " << round;
  }
}

// Folders of 64 KiB (what a directive block without "|" makes of its text) never enter the
// automaton while the entries are paths, and the automaton stays within 16 bytes per byte of the
// folders it holds; an entry long enough to hold one takes it in.
TEST_F(ArchiveIndex, FoldersLongerThanEveryEntryStayOutOfTheMatcher) {
  std::mt19937 random(7);
  std::vector<std::string> huge(8, std::string(64 * 1024, ' '));
  for (std::string& folder : huge)
    for (char& c : folder) c = static_cast<char>('!' + random() % 90);
  for (std::size_t i = 0; i < huge.size(); ++i) AddGroup(huge[i], huge[i], huge[i]);
  AddGroup("Small", "small\\m", "small\\f");
  const std::size_t heldBytes = std::string("small\\m").size() + std::string("small\\f").size();
  const std::size_t bound = sizeof(FolderMatcher::Node) * (1 + heldBytes);

  GroupFolderMatcher groupFolders;
  IndexArchiveEntries({"meshes\\small\\m/a.nif", "meshes\\other/" + huge[0].substr(0, 100) + ".nif"},
                      GroupMeshFolders(g_raceGroups), groupFolders);
  EXPECT_EQ(huge[0].size(), groupFolders.shortestLeftOut);
  EXPECT_LE(FolderMatcherBytes(groupFolders.matcher), bound);
  EXPECT_EQ(AssetKeySet{"meshes\\small\\m\\a.nif"}, g_archiveFileIndex);

  const std::string longEntry = huge[3];  // exactly as long as the shortest folder left out
  IndexArchiveEntries({longEntry}, GroupMeshFolders(g_raceGroups), groupFolders);
  EXPECT_EQ(SIZE_MAX, groupFolders.shortestLeftOut);
  EXPECT_LE(FolderMatcherBytes(groupFolders.matcher),
            sizeof(FolderMatcher::Node) * (1 + heldBytes + 8 * huge[0].size()));
  EXPECT_EQ(2u, g_archiveFileIndex.size());
  std::string longKey = longEntry;
  ToBackslashes(longKey);
  EXPECT_TRUE(g_archiveFileIndex.contains(longKey));
}

TEST(FolderMatcher, FindsOverlappingAndNestedFolders) {
  const FolderMatcher matcher = BuildFolderMatcher({"he", "she", "hers", "his"});
  for (std::string_view yes : {"ushers", "xhe", "xxhis", "sh-she", "hers"})
    EXPECT_TRUE(ContainsAnyFolder(matcher, yes)) << yes;
  for (std::string_view no : {"", "h", "hi", "sh", "s-h-e", "HE"}) EXPECT_FALSE(ContainsAnyFolder(matcher, no)) << no;
  EXPECT_FALSE(ContainsAnyFolder(BuildFolderMatcher({}), "anything"));
  EXPECT_FALSE(ContainsAnyFolder(FolderMatcher{}, ""));
  EXPECT_TRUE(ContainsAnyFolder(BuildFolderMatcher({"x", ""}), ""));
  EXPECT_TRUE(
      ContainsAnyFolder(BuildFolderMatcher({std::string_view("\xFF\x00z", 3)}), std::string_view("a\xFF\x00z", 4)));
}

}  // namespace
}  // namespace rmf
