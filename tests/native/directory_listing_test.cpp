// The loose scan's one question to the file system: a directory's entries, each with the kind the
// entry itself reports (a link is never followed to decide whether it is one), and the directory's
// identity however it was reached.
#include "assets/directory_listing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace rmf {
namespace {

namespace fs = std::filesystem;

// Fixture that builds a fresh tree whose root holds exactly five entries: a folder, a file, and
// three links, one of which points at nothing. The tests' expected maps and counts depend on those
// five, so adding one here changes them.
class DirectoryListingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("rmf_listing_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an interrupted run may have left. The creations below expect a clean root:
    // making a symlink whose name is already taken throws.
    fs::remove_all(root_);
    fs::create_directories(root_ / "folder");
    std::ofstream(root_ / "file") << "x";
    fs::create_directory_symlink(root_ / "folder", root_ / "link to folder");
    fs::create_symlink(root_ / "file", root_ / "link to file");
    // The target is never created, so only the link itself can be listed, and opening it as a
    // directory has to fail.
    fs::create_symlink(root_ / "nowhere", root_ / "dangling link");
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

TEST_F(DirectoryListingTest, EachEntryReportsItsOwnKind) {
  DirectoryListing listing;
  ASSERT_TRUE(ListDirectory(root_, 100, listing));
  std::map<std::string, std::pair<bool, bool>> kinds;  // name: directory, link
  // Keyed by name, so the comparison doesn't depend on the order in which the file system returns
  // entries.
  for (const DirectoryEntry& entry : listing.entries) kinds[entry.name.string()] = {entry.isDirectory, entry.isLink};
  // The two flags are independent: a link to a folder sets both, while a link to a file or to
  // nothing sets only the second.
  const std::map<std::string, std::pair<bool, bool>> expected = {
      {"folder", {true, false}},       {"file", {false, false}},         {"link to folder", {true, true}},
      {"link to file", {false, true}}, {"dangling link", {false, true}},
  };
  EXPECT_EQ(kinds, expected) << "\".\" and \"..\" are left out";
}

TEST_F(DirectoryListingTest, TheIdentityIsTheDirectorysWhateverThePath) {
  DirectoryListing direct, throughLink, parent;
  ASSERT_TRUE(ListDirectory(root_ / "folder", 100, direct));
  ASSERT_TRUE(ListDirectory(root_ / "link to folder", 100, throughLink));
  ASSERT_TRUE(ListDirectory(root_, 100, parent));
  EXPECT_EQ(direct.identity, throughLink.identity);
  EXPECT_NE(direct.identity, parent.identity);
  EXPECT_TRUE(direct.entries.empty());
}

TEST_F(DirectoryListingTest, StopsAtTheCapAndRefusesWhatIsNoDirectory) {
  DirectoryListing listing;
  // A cap of 2 against five entries still counts as success. Which two come back is left open,
  // since listing order is not fixed.
  ASSERT_TRUE(ListDirectory(root_, 2, listing));
  EXPECT_EQ(listing.entries.size(), 2u);
  for (const char* notADirectory : {"file", "missing", "dangling link", "link to file"}) {
    // The same listing is reused and still holds two entries from the capped call, so a refusal
    // must also empty it.
    EXPECT_FALSE(ListDirectory(root_ / notADirectory, 100, listing)) << notADirectory;
    EXPECT_TRUE(listing.entries.empty()) << notADirectory << ": nothing listed";
  }
}

}  // namespace
}  // namespace rmf
