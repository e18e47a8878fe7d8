// The load order and the archive-list setting as the game finds them in a game folder.
#include "preview/game_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace rmf::preview {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

TEST(LoadOrderFile, KeepsNamesDropsCommentsBlanksAndMarks) {
  EXPECT_EQ((Names{"Skyrim.esm", "Update.esm", "My Mod.esp", "Other.esp"}),
            ParseLoadOrderText("# a tool's header\r\n*Skyrim.esm\r\n\r\n  Update.esm  \n* My Mod.esp\n#Off.esp\n"
                               "Other.esp\nskyrim.ESM\n*\n"));
  EXPECT_EQ(Names{}, ParseLoadOrderText(""));
  EXPECT_EQ(Names{"Last.esp"}, ParseLoadOrderText("Last.esp"));  // no final line break
}

class GameFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    game_ = fs::temp_directory_path() /
            ("rmf_game_folder_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(game_ / "Data");
  }
  void TearDown() override { fs::remove_all(game_); }

  // A file whose modification time lies `age` seconds in the past.
  void Touch(const fs::path& path, int age, const std::string& text = "") {
    std::ofstream(path, std::ios::binary) << text;
    fs::last_write_time(path, now_ - std::chrono::seconds(age));
  }

  fs::path game_;
  const fs::file_time_type now_ = fs::file_time_type::clock::now();  // one clock reading: ties stay ties
};

TEST_F(GameFolder, DefaultOrderIsMastersThenPluginsByTimeWithTheGameMasterFirst) {
  const fs::path data = game_ / "Data";
  Touch(data / "Late.esm", 10);
  Touch(data / "Early.ESM", 300);
  Touch(data / "Skyrim.esm", 5);  // newest, still first
  Touch(data / "Old.esp", 400);   // older than every master, still after them
  Touch(data / "New.esp", 1);
  Touch(data / "Same B.esp", 50);
  Touch(data / "Same A.esp", 50);
  Touch(data / "Readme.txt", 1000);
  Touch(data / "Archive.bsa", 1000);
  fs::create_directories(data / "Folder.esp");  // a folder is no plugin
  EXPECT_EQ((Names{"Skyrim.esm", "Early.ESM", "Late.esm", "Old.esp", "Same A.esp", "Same B.esp", "New.esp"}),
            DefaultLoadOrder(data));
  EXPECT_EQ(Names{}, DefaultLoadOrder(game_ / "Missing"));

  std::string error;
  const LoadOrderChoice choice = ChooseLoadOrder(game_, std::nullopt, error);
  EXPECT_EQ("", error);
  EXPECT_EQ(7u, choice.files.size());
  EXPECT_NE(std::string::npos, choice.source.find("modification time"));
}

TEST_F(GameFolder, LoadOrderFileWinsAndAnUnreadableOneIsAnError) {
  Touch(game_ / "Data" / "Skyrim.esm", 1);
  Touch(game_ / "Data" / "Listed.esp", 1);
  Touch(game_ / "Data" / "Unlisted.esp", 1);
  Touch(game_ / "plugins.txt", 1, "Skyrim.esm\nGone.esp\nListed.esp\n");
  std::string error;
  const LoadOrderChoice choice = ChooseLoadOrder(game_, game_ / "plugins.txt", error);
  EXPECT_EQ((Names{"Skyrim.esm", "Listed.esp"}), choice.files);  // as the game numbers them
  EXPECT_EQ(Names{"Gone.esp"}, choice.notInData);
  EXPECT_NE(std::string::npos, choice.source.find("plugins.txt"));
  ChooseLoadOrder(game_, game_ / "missing.txt", error);
  EXPECT_NE(std::string::npos, error.find("missing.txt"));
}

TEST(Ini, FindsTheKeyInItsSectionLikeTheProfileReader) {
  struct Case {
    const char* text;
    std::optional<std::string> value;
  };
  for (const Case& c : std::vector<Case>{
           {"[Archive]\nsResourceArchiveList=A.bsa, B.bsa\n", "A.bsa, B.bsa"},
           {"[General]\nsResourceArchiveList=Wrong.bsa\n[archive]\r\n  SRESOURCEARCHIVELIST = A.bsa \r\n", "A.bsa"},
           {"[Archive]\n;sResourceArchiveList=Commented.bsa\nsResourceArchiveList=\n", ""},
           {"[Archive]\nsResourceArchiveList2=A.bsa\n", std::nullopt},
           {"[Archive]\nbInvalidateOlderFiles=1\n[Display]\nsResourceArchiveList=A.bsa\n", std::nullopt},
           {"[Archive]\nsResourceArchiveList=First.bsa\nsResourceArchiveList=Second.bsa\n", "First.bsa"},
           {"[Archive]\nx=1\n[Archive]\nsResourceArchiveList=Second section.bsa\n", std::nullopt},
           {"sResourceArchiveList=No section.bsa\n", std::nullopt},
           {"[Archive\nsResourceArchiveList=Broken header.bsa\n", std::nullopt},
       })
    EXPECT_EQ(c.value, IniValue(c.text, "Archive", "sResourceArchiveList")) << c.text;
}

TEST_F(GameFolder, ArchiveListComesFromTheGivenIniElseSkyrimIniElseTheDefaultIni) {
  const auto source = [&](const std::optional<fs::path>& ini) { return ChooseArchiveList(game_, ini); };
  EXPECT_EQ(std::nullopt, source(std::nullopt).value);
  EXPECT_NE(std::string::npos, source(std::nullopt).source.find("absent"));

  Touch(game_ / "Skyrim_default.ini", 1, "[Archive]\nsResourceArchiveList=Default.bsa\n");
  EXPECT_EQ("Default.bsa", source(std::nullopt).value);
  Touch(game_ / "Skyrim.ini", 1, "[Archive]\nsResourceArchiveList=Player.bsa\n");
  EXPECT_EQ("Player.bsa", source(std::nullopt).value);
  EXPECT_EQ((game_ / "Skyrim.ini").string(), source(std::nullopt).source);

  Touch(game_ / "given.ini", 1, "[Archive]\nsResourceArchiveList=Given.bsa\n");
  EXPECT_EQ("Given.bsa", source(game_ / "given.ini").value);
  // The file read is the first that exists: one without the key leaves the setting absent.
  Touch(game_ / "Skyrim.ini", 1, "[General]\n");
  EXPECT_EQ(std::nullopt, source(std::nullopt).value);
  EXPECT_NE(std::string::npos, source(std::nullopt).source.find("no [Archive] sResourceArchiveList"));
  EXPECT_EQ(std::nullopt, source(game_ / "missing.ini").value);
  EXPECT_NE(std::string::npos, source(game_ / "missing.ini").source.find("cannot be read"));
}

}  // namespace
}  // namespace rmf::preview
