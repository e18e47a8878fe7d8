// Inputs the game's data folder and mod descriptions can throw at the setup: link loops, very deep
// trees, names outside ASCII, folders that cannot be read, archives that vanish or shrink after
// they were listed, and descriptions of a megabyte.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "archive_writer/archive_writer.h"
#include "assets/archive_reader.h"
#include "assets/loose_scan.h"
#include "assets/narrow_path.h"
#include "game_directory.h"
#include "setup/directive_parser.h"
#include "setup/index_loose_files.h"
#include "setup/race_group.h"

namespace rmf {
namespace {

namespace fs = std::filesystem;
using Keys = AssetKeySet;

class HostileTree : public test::InGameDirectory {
 protected:
  void TearDown() override {
    if (!closed_.empty()) fs::permissions(root_ / closed_, fs::perms::owner_all);
    InGameDirectory::TearDown();
  }
  static fs::path Meshes(const std::string& relative) { return fs::path("Data/meshes") / relative; }
  // A directory nobody may read, opened again before the tree is removed.
  void Close(const std::string& relative) {
    closed_ = Meshes(relative);
    fs::permissions(closed_, fs::perms::none);
  }
  fs::path closed_;
};

TEST_F(HostileTree, DirectoryLinkLoopsEndAndNothingIsListedTwice) {
  Touch("loop/a.nif");
  Touch("loop/inner/b.nif");
  fs::create_directory_symlink("..", Meshes("loop/inner/up"));  // back to loop
  fs::create_directory_symlink(".", Meshes("loop/self"));       // itself
  fs::create_directory_symlink("../../loop", Meshes("loop/inner/again"));
  AddGroup("Loop", "loop", "loop\\inner");
  IndexLooseFiles();
  EXPECT_EQ((Keys{"meshes\\loop\\a.nif", "meshes\\loop\\inner\\b.nif"}), g_looseFileIndex);
}

// A file in every folder of a chain far deeper than the walk goes: exactly those above the depth
// limit are found, the deepest of them included, and none below it.
TEST_F(HostileTree, AVeryDeepTreeIsWalkedDownToTheDepthLimitAndNoFurther) {
  std::string path = "deep";
  std::vector<std::size_t> expected;
  for (std::size_t depth = 0; depth <= 300; ++depth) {
    if (depth > 0) path += "/d";
    Touch(path + "/f.nif");
    if (depth < kLooseScanDepth) expected.push_back(depth);
  }
  AddGroup("Deep", "deep", "deep");
  IndexLooseFiles();
  std::vector<std::size_t> found;  // folders between the group folder and each file found
  for (const std::string& key : g_looseFileIndex) {
    EXPECT_EQ(key.rfind("meshes\\deep\\", 0), 0u) << key;
    found.push_back((key.size() - std::string("meshes\\deep\\f.nif").size()) / 2);
  }
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, expected);
}

TEST_F(HostileTree, NamesOutsideAsciiKeepTheirBytesOnlyAsciiIsLowered) {
  Touch("Armor/\xC3\x9Cn\xC3\xAF/Pl\xC3\xA2te.NIF");  // UTF-8 "Ünï/Plâte.NIF"
  Touch("Armor/\xC3\x9Cn\xC3\xAF/\xFF\xFE.nif");      // not UTF-8 at all
  AddGroup("Uni", "Armor\\\xC3\x9Cn\xC3\xAF", "FOUTRE LE CAMP");
  IndexLooseFiles();
  EXPECT_EQ(
      (Keys{"meshes\\armor\\\xC3\x9Cn\xC3\xAF\\pl\xC3\xA2te.nif", "meshes\\armor\\\xC3\x9Cn\xC3\xAF\\\xFF\xFE.nif"}),
      g_looseFileIndex);
}

TEST_F(HostileTree, FoldersThatCannotBeReadAreSkippedAndTheRestIsScanned) {
  Touch("good/a.nif");
  Touch("plain.nif");  // a group "folder" that is a file
  fs::create_directories(Meshes("mixed"));
  fs::create_directory_symlink("nowhere", Meshes("mixed/dangling"));  // status unknown: not a directory
  Touch("mixed/closed/hidden.nif");
  Touch("mixed/open/seen.nif");
  const bool root = geteuid() == 0;  // root reads a closed directory anyway
  Close("mixed/closed");
  AddGroup("File", "plain.nif", "missing\\folder");
  AddGroup("Good", "good", "mixed");
  IndexLooseFiles();
  EXPECT_TRUE(g_looseFileIndex.contains("meshes\\good\\a.nif"));
  EXPECT_TRUE(g_looseFileIndex.contains("meshes\\mixed\\open\\seen.nif"));
  EXPECT_TRUE(g_looseFileIndex.contains("meshes\\mixed\\dangling")) << "an entry that is not a directory is a file";
  EXPECT_FALSE(g_looseFileIndex.contains("meshes\\plain.nif")) << "only entries below a group folder count";
  EXPECT_EQ(g_looseFileIndex.contains("meshes\\mixed\\closed\\hidden.nif"), root);
}

class VanishingArchive : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = fs::temp_directory_path() /
            (std::string("rmf_vanish_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".bsa");
    bytes_ = testsupport::WriteArchive({{"meshes\\a", {"one.nif", "two.nif"}}, {"meshes\\b", {"three.nif"}}});
    Write(bytes_);
  }
  void TearDown() override { fs::remove_all(path_); }
  void Write(const std::vector<std::uint8_t>& bytes) {
    fs::remove_all(path_);
    std::ofstream(path_, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  fs::path path_;
  std::vector<std::uint8_t> bytes_;
};

TEST_F(VanishingArchive, AnArchiveGoneOrChangedAfterListingGivesNothing) {
  ASSERT_EQ(ReadArchiveEntries(path_.string()).size(), 3u);
  struct Change {
    const char* what;
    void (*apply)(const fs::path&, const std::vector<std::uint8_t>&);
  };
  const Change changes[] = {
      {"deleted", [](const fs::path& p, const std::vector<std::uint8_t>&) { fs::remove(p); }},
      {"emptied", [](const fs::path& p, const std::vector<std::uint8_t>&) { fs::resize_file(p, 0); }},
      {"cut after the header",
       [](const fs::path& p, const std::vector<std::uint8_t>&) { fs::resize_file(p, kArchiveHeaderSize); }},
      {"cut inside the names",
       [](const fs::path& p, const std::vector<std::uint8_t>& b) { fs::resize_file(p, b.size() - 3); }},
      {"replaced by a directory",
       [](const fs::path& p, const std::vector<std::uint8_t>&) {
         fs::remove(p);
         fs::create_directory(p);
       }},
  };
  for (const Change& change : changes) {
    Write(bytes_);
    change.apply(path_, bytes_);
    EXPECT_TRUE(ReadArchiveEntries(path_.string()).empty()) << change.what;
  }
}

// Distinct, never dereferenced race addresses: the parser only stores them.
host::RaceForm* AnyRace(std::uint32_t formId) {
  static char races[0x10000];
  return reinterpret_cast<host::RaceForm*>(races + (formId & 0xFFFF));
}

// A lone opener pairs with the next block's closer and swallows that block (and so on), so only
// the first block survives those fillers; prose and lone closers leave all three blocks intact.
TEST(MegabyteDescription, BlocksAnywhereInAMegabyteAreFoundAndStrayDelimitersAreHarmless) {
  constexpr std::size_t kMegabyte = 1 << 20;
  struct Case {
    const char* what;
    std::string filler;
    std::vector<std::string> groups;  // besides the default group
  };
  const Case cases[] = {
      {"prose", "Lorem ipsum dolor sit amet. ", {"First", "Middle", "Last"}},
      {"lone closers", "##]", {"First", "Middle", "Last"}},
      {"lone openers", "[##", {"First"}},
      {"half blocks", "[##x|y|", {"First"}},
      {"separators", "||||,,,,", {"First", "Middle", "Last"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = "[##First|first|first|||1,##]";
    while (text.size() < kMegabyte / 2) text += c.filler;
    text += "[##Middle|mid\\m|mid\\f|First||2,3,##]";
    while (text.size() < kMegabyte) text += c.filler;
    text += "[##Last|last|last|Middle|Middle|4,##]";
    RaceGroupMap groups;
    ParseDirectiveText(text, 5, AnyRace, groups);
    for (const std::string& name : c.groups) EXPECT_TRUE(groups.contains(name)) << name;
    if (groups.contains("Last") && groups.contains("Middle")) {
      EXPECT_EQ(groups.at("Last").maleFallback, &groups.at("Middle"));
      EXPECT_EQ(groups.at("Middle").races.size(), 2u);
    }
    for (const auto& [name, group] : groups) {
      EXPECT_LE(group.maleFolder.size() + group.femaleFolder.size(), text.size());
      if (!IsDefaultGroup(group)) EXPECT_NE(group.maleFallback, nullptr) << name.substr(0, 40);
    }
  }
}

// A root the system cannot open is not walked; only a length that survives the system's path
// normalisation counts, since Windows and Wine drop empty and "." components and trailing dots
// (a root of 80,000 characters made of "\\." opens under Wine).
TEST(HugeFolders, OnlyRootsLongerThanAnyOpenablePathAfterNormalisationAreSkipped) {
  const std::string limit(kMaxOpenablePathUnits, 'a');
  const auto repeat = [](std::string_view piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
  };
  const struct {
    std::string path;
    bool tooLong;
  } cases[] = {
      {"Data\\meshes\\small\\m", false},
      {limit, false},
      {limit + "b", true},
      {"Data\\meshes\\" + limit, true},
      {"Data\\meshes\\x" + repeat("\\.", 40000), false},
      {"Data\\meshes\\x" + repeat("/", 40000), false},
      {"Data\\meshes\\x" + repeat("\\ .", 40000), false},
      {limit + ". . ..", false},
      {repeat("abc\\", 10000), true},
      {repeat("abc.\\", 10000), true},
      {limit + "b\\..", false},      // the parent component may cancel any part before it
      {limit + "b\\. .\\c", false},  // a spelling of ".." after trimming
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.tooLong, PathTooLongToOpen(c.path)) << c.path.substr(0, 30) << " size " << c.path.size();
}

}  // namespace
}  // namespace rmf
