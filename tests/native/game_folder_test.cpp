// A player's setup as the game reads it: the plugin list, the game's load-order rules, the INI
// setting, the encodings people save these files in, and the folders a preview is pointed at.
// Built natively and for Windows (run under Wine), where file names go through the real file API.
#include "mod_files/game_folder.h"
#include "mod_files/ini_value.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "mod_files/load_order_rules.h"
#include "mod_files/mod_list.h"
#include "mod_files/text_decoding.h"
#include "mod_files/windows1252.h"
#include "testsupport/mod_file_writer.h"

namespace rmf::mod_files {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// Goes through a u8string so that the bytes are taken as UTF-8 on every platform. A path built
// from plain char text on Windows would be read in the active code page, and accented or CJK names
// would come out as different files.
fs::path U8(std::string_view utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

// The Windows-1252 bytes of a name the setup chose, or none.
std::optional<std::string> Bytes(const std::optional<GameName>& name) {
  return name ? std::optional(name->Bytes()) : std::nullopt;
}

// Writes the mark FF FE and then each unit with its low byte first, so U+00CB becomes CB 00. The
// masks work on the unit's value, so the result is the same whatever the byte order of the machine
// running the test.
std::string Utf16LittleEndianWithMark(std::u16string_view text) {
  std::string bytes = "\xFF\xFE";
  for (const char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

// The decision runs from a byte-order mark, to UTF-16 without one, to valid UTF-8, and otherwise
// Windows-1252. A lone DC before "ber" is not valid UTF-8, so it is read as Windows-1252, while C3
// 9C is valid and is read as UTF-8. Plain ASCII is reported as Windows-1252. Literals are split
// after a hex escape because the escape would otherwise swallow a following "b" or "A" as another
// digit, and those holding zero bytes carry an explicit length, without which they would end at
// the first zero.
TEST(TextDecoding, FindsTheEncodingPeopleSavedIn) {
  struct Case {
    std::string bytes;
    std::string utf8;
    const char* encoding;
  };
  for (const Case& c : std::vector<Case>{
           {"A.esp\r\n", "A.esp\r\n", "Windows-1252"},
           {"\xDC"
            "ber.esp",
            "\xC3\x9C"
            "ber.esp",
            "Windows-1252"},
           {"\xC3\x9C"
            "ber.esp",
            "\xC3\x9C"
            "ber.esp",
            "UTF-8 without a byte-order mark"},
           {"\xEF\xBB\xBF"
            "A.esp",
            "A.esp", "UTF-8 with a byte-order mark"},
           {std::string("\xFF\xFE[\0A\0\xDC\0", 8), "[A\xC3\x9C", "UTF-16 (little-endian) with a byte-order mark"},
           {std::string("[\0A\0", 4), "[A", "UTF-16 (little-endian) without a byte-order mark"},
           {std::string("\xFE\xFF\0[\x4E\x2D", 6), "[\xE4\xB8\xAD", "UTF-16 (big-endian) with a byte-order mark"},
           // A lone surrogate and an odd last byte are replaced, not dropped.
           {std::string("\xFF\xFE\x00\xD8"
                        "A",
                        5),
            "\xEF\xBF\xBD\xEF\xBF\xBD", "UTF-16 (little-endian) with a byte-order mark"},
       }) {
    const DecodedText text = DecodeText(c.bytes);
    EXPECT_EQ(c.utf8, text.utf8) << c.encoding;
    EXPECT_EQ(c.encoding, EncodingName(text));
  }
}

// Three separate jobs are checked here: conversion, which fails as a whole unless a replacement
// character is given; case folding, which covers the letters above 0x7F; and escaping, which makes
// control characters visible.
TEST(Windows1252, ConvertsFoldsAndEscapesAsTheGameSeesNames) {
  EXPECT_EQ(
      "rmf\xDC"
      "ber\x80",
      Utf8ToWindows1252("rmf\xC3\x9C"
                        "ber\xE2\x82\xAC"));
  EXPECT_EQ(std::nullopt, Utf8ToWindows1252("\xE4\xB8\xAD.esp"));  // CJK: no byte in the code page
  EXPECT_EQ("?.esp", Utf8ToWindows1252("\xE4\xB8\xAD.esp", '?'));
  EXPECT_EQ(std::nullopt, Utf8ToWindows1252("\xC3"));  // not UTF-8
  // DC and FC are 0x20 apart like ASCII letters, but 8A and 9A are only 0x10 apart, so folding
  // needs the code page's own pairs and not one fixed offset.
  EXPECT_TRUE(
      EqualIgnoringWindows1252Case("\xDC"
                                   "BER\x8A.ESP",
                                   "\xFC"
                                   "ber\x9A.esp"));
  // These two also differ by 0x20, so a rule that simply flipped that bit would wrongly call them
  // equal.
  EXPECT_FALSE(EqualIgnoringWindows1252Case("\xD7", "\xF7"));  // the multiplication sign has no lower case
  // The input is UTF-8: C2 81 is the single character U+0081 and gives one escape, \x81, not two.
  EXPECT_EQ("a\\x01b\\x7F\\x81", EscapeControls("a\x01"
                                                "b\x7F\xC2\x81"));
  // With the last argument true, line breaks pass through unescaped. FF can't occur in UTF-8, so
  // it is escaped as a bare byte.
  EXPECT_EQ("line\r\n\\xFF", EscapeControls("line\r\n\xFF", true));
  EXPECT_EQ("\\x0D\\x0A", EscapeControls("\r\n"));
}

// However a name came in, it holds the same bytes and UTF-8, and the game's case rule compares it.
TEST(GameName, BothFormsAndTheCaseRuleWhereverTheNameCameFrom) {
  const std::string bytes =
      "rmf\xDC"
      "ber\x80.esp";
  const std::string utf8 =
      "rmf\xC3\x9C"
      "ber\xE2\x82\xAC.esp";
  // FromBytes and AsGameReads give a name directly and are wrapped here to share one list with
  // FromUtf8 and FromPath, which can fail. The path case also shows that only the file name is
  // kept: "Data/" is gone from the result.
  for (const std::optional<GameName>& name :
       {std::optional(GameName::FromBytes(bytes)), GameName::FromUtf8(utf8), GameName::FromPath(U8("Data/" + utf8)),
        std::optional(GameName::AsGameReads(utf8))}) {
    ASSERT_TRUE(name.has_value());
    EXPECT_EQ(bytes, name->Bytes());
    EXPECT_EQ(utf8, name->Utf8());
    EXPECT_EQ(utf8, name->Shown());
    EXPECT_TRUE(
        name->SameAs(GameName::FromBytes("RMF\xFC"
                                         "BER\x80.ESP")));
  }
  EXPECT_FALSE(GameName::FromBytes("\xD7").SameAs(GameName::FromBytes("\xF7")));
  // A name the code page cannot hold is no name of the game's; the game's own reading makes it '?'.
  EXPECT_EQ(std::nullopt, GameName::FromUtf8("\xE4\xB8\xAD.esp"));
  EXPECT_EQ(std::nullopt, GameName::FromPath(U8("\xE4\xB8\xAD.esp")));
  EXPECT_EQ(std::nullopt, GameName::FromUtf8("\xC3"));  // not UTF-8
  EXPECT_EQ("?.esp", GameName::AsGameReads("\xE4\xB8\xAD.esp").Bytes());
  // Control characters reach people escaped, never raw.
  const GameName damaged = GameName::FromBytes("A\x01\x81");
  EXPECT_EQ("A\x01\xC2\x81", damaged.Utf8());
  EXPECT_EQ("A\\x01\\x81", damaged.Shown());
}

// Names are compared as Windows-1252 bytes, whatever encoding the list was saved in. Comments and
// blank lines are dropped, spaces around a name are trimmed and those inside it kept, and both
// line endings may be mixed. A line that is refused, such as one starting with '*', adds a problem
// but no name, and the lines after it are still read. A repeat is found with case ignored, and the
// first mention keeps its place.
TEST(ModList, ReadsTheLinesAndSaysWhatTheGameWouldDoOtherwise) {
  struct Case {
    std::string bytes;
    Names names;
    std::vector<std::string> problemParts;  // each found in one problem, in order
  };
  for (const Case& c : std::vector<Case>{
           {"# a comment\r\nSkyrim.esm\r\n\r\n  Update.esm  \nMy Mod.esp",
            {"Skyrim.esm", "Update.esm", "My Mod.esp"},
            {}},
           {"A.esp\nB.esp\na.ESP\n", {"A.esp", "B.esp"}, {"line 3: 'a.ESP' is listed again (first on line 1)"}},
           {"*A.esp\nB.esp\n", {"B.esp"}, {"line 1: '*A.esp' starts with '*'"}},
           {"A\x01\x02.esp\nB.esp\n", {"B.esp"}, {"line 1: 'A\\x01\\x02.esp' holds control characters"}},
           {"\xDC"
            "ber.esp\n",
            {"\xDC"
             "ber.esp"},
            {}},  // Windows-1252, as the game reads it
           {"\xC3\x9C"
            "ber.esp\n",
            {"\xDC"
             "ber.esp"},
            {"saved in UTF-8, which the game reads as Windows-1252"}},
           {"\xEF\xBB\xBF"
            "A.esp\n",
            {"A.esp"},
            {"saved in UTF-8 with a byte-order mark"}},
           {"\xE4\xB8\xAD.esp\n", {}, {"holds characters outside Windows-1252"}},
       }) {
    const ModList list = ParseModList(c.bytes, "plugins.txt");
    Names names;
    for (const ListedName& listed : list.names) names.push_back(listed.name.Bytes());
    EXPECT_EQ(c.names, names) << c.bytes;
    // An assertion and not an expectation, because the loop below indexes the problems by the
    // expected count and would run past the end of a shorter list.
    ASSERT_EQ(c.problemParts.size(), list.problems.size()) << c.bytes;
    for (std::size_t i = 0; i < c.problemParts.size(); ++i)
      EXPECT_NE(std::string::npos, list.problems[i].find(c.problemParts[i])) << list.problems[i];
  }
  // A UTF-8 letter read as Windows-1252 can hold a byte that stands for a C1 control (0x81 of
  // "\xC3\x81", an A with an acute): the name the game would look for is shown escaped.
  const ModList accented = ParseModList("\xC3\x81ngel.esp\n", "plugins.txt");
  ASSERT_EQ(1u, accented.problems.size());
  EXPECT_NE(std::string::npos, accented.problems[0].find("would look for")) << accented.problems[0];
  // C2 81 is how the byte 81 would look if it were converted to UTF-8 without being escaped.
  EXPECT_EQ(std::string::npos, accented.problems[0].find("\xC2\x81")) << "a raw C1 control in the message";
  // A tools' list the game never reads: its UTF-8 misleads nothing.
  EXPECT_TRUE(ParseModList("\xC3\x9C"
                           "ber.esp\n",
                           "loadorder.txt", false)
                  .problems.empty());
}

// Builds one input file for the rules without touching the disk. The last argument is the reason
// the file is active; the Update.esm case passes an empty one because no list names it.
ActiveFile File(std::string name, bool master, std::vector<std::string> masters = {}, std::string listed = "listed") {
  ActiveFile file{GameName::FromBytes(std::move(name)), master, {}, std::move(listed)};
  for (std::string& needed : masters) file.masters.push_back(GameName::FromBytes(std::move(needed)));
  return file;
}

// Files with the master flag come first, the game master at their head, then the rest, and each
// group keeps its listed order. In the last case the masters are Skyrim.esm, A.esm and M.esm;
// M.esm needs Dep.esp, so that file moves in just before it even though it is no master itself.
TEST(LoadOrderRules, PutTheListInTheGamesOrder) {
  struct Case {
    const char* what;
    std::vector<ActiveFile> listed;
    std::vector<ActiveFile> unlistedUpdate;
    Names order;
  };
  for (const Case& c : std::vector<Case>{
           {"list order kept",
            {File("Skyrim.esm", true), File("B.esp", false), File("A.esp", false)},
            {},
            {"Skyrim.esm", "B.esp", "A.esp"}},
           {"the game master first", {File("A.esm", true), File("Skyrim.esm", true)}, {}, {"Skyrim.esm", "A.esm"}},
           {"masters by flag, not extension",
            {File("Skyrim.esm", true), File("Plain.esp", false), File("Flagged.esp", true),
             File("Unflagged.esm", false)},
            {},
            {"Skyrim.esm", "Flagged.esp", "Plain.esp", "Unflagged.esm"}},
           {"Update.esm unlisted: after the other masters",
            {File("Skyrim.esm", true), File("A.esm", true), File("P.esp", false)},
            {File("Update.esm", true, {}, "")},
            {"Skyrim.esm", "A.esm", "Update.esm", "P.esp"}},
           {"Update.esm listed: where the list puts it",
            {File("Skyrim.esm", true), File("Update.esm", true), File("A.esm", true)},
            {},
            {"Skyrim.esm", "Update.esm", "A.esm"}},
           {"a master that needs a non-master pulls it up",
            {File("Skyrim.esm", true), File("A.esm", true), File("Dep.esp", false), File("M.esm", true, {"Dep.esp"})},
            {},
            {"Skyrim.esm", "A.esm", "Dep.esp", "M.esm"}},
       }) {
    Names order;
    for (const PlacedFile& placed : ApplyLoadOrderRules(c.listed, c.unlistedUpdate))
      order.push_back(placed.name.Bytes());
    EXPECT_EQ(c.order, order) << c.what;
  }
  // Skyrim.esm and M.esp are the masters, and Dep.esp is pulled up between them. That puts Dep.esp
  // at index 1 and M.esp at index 2, which the two checks below rely on.
  const std::vector<PlacedFile> placed =
      ApplyLoadOrderRules({File("Skyrim.esm", true), File("Dep.esp", false), File("M.esp", true, {"Dep.esp"})}, {});
  EXPECT_NE(std::string::npos, placed[2].why.find("this .esp loads among the masters")) << placed[2].why;
  EXPECT_NE(std::string::npos, placed[1].why.find("pulled up to just before M.esp")) << placed[1].why;
}

// Fixture for a game folder on the real file system. Tests write mod files, lists and INI files
// into it and then run the choices over a new reading of the folder; the whole tree is removed
// afterwards.
class GameFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // A game folder whose own path holds accents and CJK characters, as a player's may.
    game_ = fs::temp_directory_path() / U8("rmf_game_\xC3\x89t\xC3\xA9_\xE4\xB8\xAD_" +
                                           std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(game_ / "Data");
  }
  void TearDown() override { fs::remove_all(game_); }

  // Creates missing parent folders, replaces an existing file, and dates it `age` seconds before
  // the fixture's start, so a larger age means an older file.
  void Write(const fs::path& path, const std::string& bytes, int age = 0) {
    fs::create_directories(path.parent_path());
    // Binary mode keeps the line endings and encoded bytes exactly as given on Windows too. The
    // temporary stream closes at the end of this statement, before the date is set; a later flush
    // could overwrite that date.
    std::ofstream(path, std::ios::binary) << bytes;
    fs::last_write_time(path, now_ - std::chrono::seconds(age));
  }
  // A mod file with a header only; `age` seconds old.
  void ModFile(std::string_view utf8Name, bool master, int age = 0, std::vector<std::string> masters = {}) {
    // Bit 0x1 of the header flags is what marks a master, whatever the extension. This lets a test
    // make an .esp that is one and an .esm that is not.
    const testsupport::ModFileBytes bytes =
        testsupport::HeaderRecord({.flags = master ? 0x1u : 0u, .masters = std::move(masters)});
    Write(game_ / "Data" / U8(utf8Name), std::string(bytes.begin(), bytes.end()), age);
  }
  Names Order(const LoadOrderChoice& choice) {
    Names names;
    for (const LoadOrderEntry& entry : choice.files) names.push_back(entry.file.name.Utf8());
    return names;
  }
  // Reads the folder again on each call, so files written between two calls are seen. It also
  // expects no error, which is why tests of a failing choice call ChooseLoadOrder themselves.
  LoadOrderChoice Choose(const SetupFiles& given, const StandardFolders& folders = {}) {
    std::string error;
    LoadOrderChoice choice = ChooseLoadOrder(ReadGameFolder(game_), given, folders, error);
    EXPECT_EQ("", error);
    return choice;
  }

  fs::path game_;
  // Taken once per test, so files given the same age get the same date and different ages always
  // compare the same way, however long the setup takes.
  const fs::file_time_type now_ = fs::file_time_type::clock::now();
};

// The dates are set against the listed order: Newest.esp is listed before Oldest.esp and must stay
// there. Of the listed files only Skyrim.esm and False.esp carry the master flag, so they lead,
// and the unlisted Update.esm follows them. Then come Newest.esp, Unflagged.esm, the accented name
// and Oldest.esp as listed. Inactive.esp is in Data but not in the list, so it is left out without
// a problem being raised.
TEST_F(GameFolder, PluginsTxtDecidesWhatIsActiveAndItsOrderNotTheFileDates) {
  ModFile("Skyrim.esm", true, 50);
  ModFile("Update.esm", true, 40);
  ModFile("Newest.esp", false, 1);
  ModFile("Oldest.esp", false, 400);
  ModFile("Inactive.esp", false, 100);
  ModFile("False.esp", true, 10);        // a master by its flag
  ModFile("Unflagged.esm", false, 500);  // no flag: not a master
  ModFile(
      "rmf\xC3\x9C"
      "berR\xC3\xBC"
      "stung.esp",
      false, 5);
  // The list holds the accented name as Windows-1252 bytes DC and FC, while the file on disk was
  // created from UTF-8. The two match only if both are brought to one form. Gone.esp is the
  // seventh line, the number its problem message must give.
  Write(game_ / "plugins.txt",
        "Skyrim.esm\r\nNewest.esp\r\nUnflagged.esm\r\nrmf\xDC"
        "berR\xFC"
        "stung.esp\r\nOldest.esp\r\nFalse.esp\r\n"
        "Gone.esp\r\n");
  const LoadOrderChoice choice = Choose({.plugins = game_ / "plugins.txt"});
  EXPECT_EQ((Names{"Skyrim.esm", "False.esp", "Update.esm", "Newest.esp", "Unflagged.esm",
                   "rmf\xC3\x9C"
                   "berR\xC3\xBC"
                   "stung.esp",
                   "Oldest.esp"}),
            Order(choice));
  EXPECT_EQ(std::nullopt, choice.assumption);
  ASSERT_EQ(1u, choice.problems.size());
  EXPECT_NE(std::string::npos, choice.problems[0].find("Gone.esp (line 7 of plugins.txt): not in Data"));
  // Index 2 is Update.esm, after the two flagged masters; index 3 is the first file that is no
  // master.
  EXPECT_NE(std::string::npos, choice.files[2].why.find("not listed; the game always loads Update.esm"));
  EXPECT_NE(std::string::npos, choice.files[3].why.find("listed on line 2 of plugins.txt"));
  // Every file is opened by the path the listing gave: its header was read (False.esp's flag).
  EXPECT_TRUE(choice.files[1].master);
}

// With no list the dates decide, oldest first, within masters and then within the rest. A.esp at
// 100 seconds therefore precedes B.esp at 50, although it was created later, and M.esm is the
// newest of all yet still loads ahead of both because of its flag.
TEST_F(GameFolder, WithoutAListEveryPluginIsAssumedActiveAndTheChoiceSaysSo) {
  ModFile("Skyrim.esm", true, 5);
  ModFile("B.esp", false, 50);
  ModFile("A.esp", false, 100);
  ModFile("M.esm", true, 1);
  const LoadOrderChoice choice = Choose({});
  EXPECT_EQ((Names{"Skyrim.esm", "M.esm", "A.esp", "B.esp"}), Order(choice));
  ASSERT_TRUE(choice.assumption.has_value());
  EXPECT_NE(std::string::npos, choice.assumption->find("every mod file in Data is previewed as active"));
}

// Each step adds a source that must win over the ones already in place, so the order of the writes
// matters. Every mod file exists from the start, and only the list that was chosen decides which
// of them appears. The short lists don't name Skyrim.esm, yet it is loaded first each time.
TEST_F(GameFolder, FindsTheListWhereTheGameOrAModManagerKeepsIt) {
  ModFile("Skyrim.esm", true);
  ModFile("Local.esp", false);
  ModFile("Profile.esp", false);
  ModFile("GameFolder.esp", false);
  Write(game_ / "AppData" / "Skyrim" / "plugins.txt", "Local.esp\n");
  Write(game_ / "profile" / "plugins.txt", "Profile.esp\n");
  const StandardFolders folders{game_ / "AppData", game_ / "Documents"};
  EXPECT_EQ((Names{"Skyrim.esm", "Local.esp"}), Order(Choose({}, folders)));
  // The profile is named explicitly and wins over the list under AppData, which is still there.
  EXPECT_EQ((Names{"Skyrim.esm", "Profile.esp"}), Order(Choose({.profile = game_ / "profile"}, folders)));
  // The INI in the game folder can keep the player's files there.
  Write(game_ / "Skyrim.ini", "[General]\nbUseMyGamesDirectory=0\n");
  Write(game_ / "plugins.txt", "GameFolder.esp\n");
  EXPECT_EQ((Names{"Skyrim.esm", "GameFolder.esp"}), Order(Choose({}, folders)));
  // A tools' loadorder.txt only when asked, and the source says the game never reads it.
  Write(game_ / "loadorder.txt", "Skyrim.esm\nProfile.esp\nLocal.esp\n");
  // The INI switch and the game folder's plugins.txt are both still present, so this also shows
  // that an explicitly given list takes precedence over them.
  const LoadOrderChoice tools = Choose({.loadOrder = game_ / "loadorder.txt"}, folders);
  EXPECT_EQ((Names{"Skyrim.esm", "Profile.esp", "Local.esp"}), Order(tools));
  EXPECT_NE(std::string::npos, tools.source.find("the game never reads this file"));

  std::string error;
  // A list that was asked for and can't be read is an error; there is no silent fall back to the
  // usable lists that exist here.
  ChooseLoadOrder(ReadGameFolder(game_), {.plugins = game_ / "missing.txt"}, folders, error);
  EXPECT_NE(std::string::npos, error.find("missing.txt"));
}

// Section and key are compared with case ignored and the value is trimmed. A key that is present
// with nothing after it gives an empty string, while an absent key gives no value, and callers can
// tell the two apart. Only the first section of a given name is searched, and the first of two
// equal keys wins. A longer key that merely begins with the wanted text is no match, and a header
// without its closing bracket opens no section.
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

TEST_F(GameFolder, ArchiveListFromThePlayersIniElseTheBuiltInDefault) {
  // No AppData folder is given, since only the Documents side matters for the INI file.
  const StandardFolders folders{std::nullopt, game_ / "Documents"};
  const fs::path playerIni = game_ / "Documents" / "My Games" / "Skyrim" / "Skyrim.ini";
  // Reads the folder anew each time, so every write below takes effect at the next call.
  const auto choose = [&](const SetupFiles& given) {
    std::string error;
    ArchiveListChoice choice = ChooseArchiveList(ReadGameFolder(game_), given, folders, error);
    EXPECT_EQ("", error);
    return choice;
  };
  const auto value = [&](const SetupFiles& given) { return Bytes(choose(given).value); };
  EXPECT_EQ(std::nullopt, choose({}).value);
  EXPECT_NE(std::string::npos, choose({}).source.find("absent"));

  Write(game_ / "Skyrim_default.ini", "[Archive]\nsResourceArchiveList=Default.bsa\n");
  EXPECT_EQ("Default.bsa", value({}));
  EXPECT_NE(std::string::npos, choose({}).source.find("built-in default"));
  // The player's file without the key leaves the built-in default, as the game does.
  Write(playerIni, "[General]\nsLanguage=ENGLISH\n");
  // The fallback goes by key and not by file: an INI that exists but lacks the setting doesn't
  // hide the default.
  EXPECT_EQ("Default.bsa", value({}));
  EXPECT_NE(std::string::npos, choose({}).source.find("has no [Archive] sResourceArchiveList"));

  struct Encoded {
    std::string bytes;
    std::string value;        // Windows-1252
    const char* problemPart;  // empty: none
  };
  // A byte-order mark or UTF-16 raises no problem here, unlike in the plugin list, where the
  // marked UTF-8 case does. Unmarked UTF-8 is still decoded but reported. In the last case the CJK
  // character becomes '?', and the rest of the list survives as "?.bsa, A.bsa".
  for (const Encoded& c : std::vector<Encoded>{
           {"[Archive]\nsResourceArchiveList=\xCBxtra.bsa\n", "\xCBxtra.bsa", ""},
           {"\xEF\xBB\xBF[Archive]\nsResourceArchiveList=\xC3\x8Bxtra.bsa\n", "\xCBxtra.bsa", ""},
           {Utf16LittleEndianWithMark(u"[Archive]\nsResourceArchiveList=\u00CBx.bsa"), "\xCBx.bsa", ""},
           {"[Archive]\nsResourceArchiveList=\xC3\x8Bxtra.bsa\n", "\xCBxtra.bsa", "saved in UTF-8"},
           {"[Archive]\nsResourceArchiveList=\xE4\xB8\xAD.bsa, A.bsa\n", "?.bsa, A.bsa", "outside Windows-1252"},
       }) {
    Write(playerIni, c.bytes);
    const ArchiveListChoice choice = choose({});
    EXPECT_EQ(c.value, Bytes(choice.value)) << c.bytes;
    // Tests for an empty string: a case without an expected message must have no problems, and a
    // case with one must have at least one.
    EXPECT_EQ(*c.problemPart == 0, choice.problems.empty()) << c.bytes;
    if (!choice.problems.empty()) {
      EXPECT_NE(std::string::npos, choice.problems[0].find(c.problemPart));
    }
  }

  Write(game_ / "given.ini", "[Archive]\nsResourceArchiveList=Given.bsa\n");
  Write(game_ / "profile" / "Skyrim.ini", "[Archive]\nsResourceArchiveList=Profile.bsa\n");
  // The player's INI from the last loop round is still on disk, so both this file and the
  // profile's are shown to win over it.
  EXPECT_EQ("Given.bsa", value({.ini = game_ / "given.ini"}));
  EXPECT_EQ("Profile.bsa", value({.profile = game_ / "profile"}));
  std::string error;
  ChooseArchiveList(ReadGameFolder(game_), {.ini = game_ / "missing.ini"}, folders, error);
  EXPECT_NE(std::string::npos, error.find("cannot read the INI file"));
}

// The second list the game reads, which the plugin does not: by the first list's rule, the player's
// INI when it has the key, else Skyrim_default.ini's.
TEST_F(GameFolder, TheSecondArchiveListIsFoundByTheFirstOnesRule) {
  const StandardFolders folders{std::nullopt, game_ / "Documents"};
  const fs::path playerIni = game_ / "Documents" / "My Games" / "Skyrim" / "Skyrim.ini";
  // Returns the value and source of the second list, or two empty strings when none was found, so
  // the checks can call it before and after each write.
  const auto second = [&]() -> std::pair<std::string, std::string> {
    std::string error;
    const ArchiveListChoice choice = ChooseArchiveList(ReadGameFolder(game_), {}, folders, error);
    EXPECT_EQ("", error);
    if (choice.otherLists.empty()) return {};
    EXPECT_EQ("sResourceArchiveList2", choice.otherLists[0].setting);
    return {choice.otherLists[0].value, choice.otherLists[0].source};
  };
  EXPECT_EQ("", second().first);
  Write(game_ / "Skyrim_default.ini", "[Archive]\nsResourceArchiveList2=Default2.bsa\n");
  EXPECT_EQ("Default2.bsa", second().first);
  EXPECT_NE(std::string::npos, second().second.find("Skyrim_default.ini"));
  // The player's INI now exists and sets the first list only. The second must still come from
  // Skyrim_default.ini, because each key is looked up on its own.
  Write(playerIni, "[Archive]\nsResourceArchiveList=A.bsa\n");
  EXPECT_EQ("Default2.bsa", second().first);
  Write(playerIni, "[Archive]\nsResourceArchiveList2=Player2.bsa, B.bsa\n");
  EXPECT_EQ("Player2.bsa, B.bsa", second().first);
  EXPECT_NE(std::string::npos, second().second.find("player's Skyrim.ini"));
}

// The game folder is read once: Data's listing and its own Skyrim.ini serve the check and both
// choices, so a change on disk after the reading shows in none of them.
TEST_F(GameFolder, TheChoicesUseTheFolderAsItWasRead) {
  ModFile("Skyrim.esm", true);
  ModFile("Listed.esp", false);
  Write(game_ / "Skyrim.ini", "[General]\nbUseMyGamesDirectory=0\n[Archive]\nsResourceArchiveList=Own.bsa\n");
  // Later.esp is listed before it exists, so the result depends only on whether Data is listed
  // before or after it is created.
  Write(game_ / "plugins.txt", "Listed.esp\nLater.esp\n");
  // Everything below uses this one reading. The three changes that follow would each show if the
  // folder were consulted again: Later.esp would become active, Skyrim.esm would be gone, and the
  // archive list would read Changed.bsa.
  const GameFolderContents read = ReadGameFolder(game_);
  ModFile("Later.esp", false);
  fs::remove(game_ / "Data" / "Skyrim.esm");
  Write(game_ / "Skyrim.ini", "[Archive]\nsResourceArchiveList=Changed.bsa\n");

  EXPECT_EQ(std::nullopt, CheckGameFolder(read, "g"));
  std::string error;
  // No standard folders are given, so plugins.txt can be found only through bUseMyGamesDirectory=0
  // in the INI text read earlier; the file on disk no longer has that setting.
  const LoadOrderChoice order = ChooseLoadOrder(read, {}, {}, error);
  EXPECT_EQ((Names{"Skyrim.esm", "Listed.esp"}), Order(order));
  EXPECT_NE(std::string::npos, order.source.find("bUseMyGamesDirectory=0")) << order.source;
  const ArchiveListChoice archives = ChooseArchiveList(read, {}, {}, error);
  EXPECT_EQ("Own.bsa", Bytes(archives.value));
  EXPECT_NE(std::string::npos, archives.source.find("Skyrim.ini in the game folder")) << archives.source;
  EXPECT_EQ("", error);
}

// The second argument is the folder as the player typed it, and messages quote it in place of the
// real path. The checks using -> need a problem to be present, while a usable folder gives none.
TEST_F(GameFolder, AFolderThatCannotBePreviewedSaysWhatToGiveInstead) {
  Write(game_ / "file.txt", "x");
  fs::create_directories(game_ / "NoData");
  EXPECT_EQ("no such folder: 'typed\\missing'", CheckGameFolder(ReadGameFolder(game_ / "missing"), "typed\\missing"));
  EXPECT_NE(std::string::npos,
            CheckGameFolder(ReadGameFolder(game_ / "file.txt"), "f")->find("'f' is a file, not a game folder"));
  EXPECT_NE(std::string::npos, CheckGameFolder(ReadGameFolder(game_ / "NoData"), "n")->find("has no Data folder"));
  EXPECT_NE(std::string::npos, CheckGameFolder(ReadGameFolder(game_), "g")->find("has no Skyrim.esm in Data"));
  // Supplies the last thing that was lacking, so the same folder now passes. It also means that
  // Data holds Skyrim.esm when it is itself offered as the game folder below, the mistake that
  // check has to recognise.
  ModFile("Skyrim.esm", true);
  EXPECT_EQ(std::nullopt, CheckGameFolder(ReadGameFolder(game_), "g"));
  EXPECT_NE(std::string::npos,
            CheckGameFolder(ReadGameFolder(game_ / "Data"), "d")->find("'d' is itself a Data folder"));
}

}  // namespace
}  // namespace rmf::mod_files
