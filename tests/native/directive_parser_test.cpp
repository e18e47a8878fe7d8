#include "setup/directive_parser.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>

#include "clean_globals.h"
#include "setup/mod_index.h"
#include "testsupport/reference_models.h"

namespace rmf {
namespace {

using Strings = std::vector<std::string>;

Strings Blocks(std::string_view text, std::optional<std::string>* unterminated = nullptr) {
  Strings blocks;
  ForEachDirectiveBlock(
      text, [&](std::string_view inner) { blocks.emplace_back(inner); },
      [&](std::string_view rest) {
        if (unterminated != nullptr) *unterminated = std::string(rest);
      });
  return blocks;
}

// The blocks, and the text from an opener left without a closer, where the cutting stops.
TEST(DirectiveBlocks, CutsBlocksAsTheWorkingCopyShrinks) {
  const std::optional<std::string> closed;
  const struct {
    std::string text;
    Strings blocks;
    std::optional<std::string> unterminated;
  } cases[] = {
      {"", {}, closed},
      {"no blocks here", {}, closed},
      {"[##a##]", {"a"}, closed},
      {"intro [##a##] middle [##b##] end", {"a", "b"}, closed},
      {"[####]", {""}, closed},
      {"[##a", {}, "[##a"},            // unterminated
      {"[##a##][##b", {"a"}, "[##b"},  // later opener without closer ends the text
      {"x [##a##] y [##b z", {"a"}, "[##b z"},
      {"##]", {}, closed},
      {"##] [##a##]", {"a"}, closed},  // stray closer before the opener
      {"##] [##a##] ##] [##b##]", {"a", "b"}, closed},
      {"[##a##] ##] [##b", {"a"}, "[##b"},  // a stray closer before it does not close it
      {"[##]##]", {"]"}, closed},           // overlapping closer: the next one after the opener
      {"[###]", {}, "[###]"},
      {"[##a[##b##]", {"a[##b"}, closed},        // only the first opener counts
      {"[[##x##]##a##]", {"x", "a"}, closed},    // the cut joins "[" and "##a##]" into a new block
      {"[#[##a##]#]", {"a"}, "#]"},              // the cut forms "[##]", which closes nothing; told from after the cut
      {"[#[##a##]##b##]", {"a", "#b"}, closed},  // the cut forms "[###b##]"
      {"[##a##]]", {"a"}, closed},
  };
  for (const auto& c : cases) {
    std::optional<std::string> unterminated;
    EXPECT_EQ(c.blocks, Blocks(c.text, &unterminated)) << c.text;
    EXPECT_EQ(c.unterminated, unterminated) << c.text;
    EXPECT_EQ(c.blocks, testsupport::CutBlocksLiterally(c.text)) << c.text;
  }
}

// The linear cutter gives what cutting a copy step by step gives, on texts dense in delimiters.
TEST(DirectiveBlocks, MatchesStepByStepCuttingOnRandomText) {
  std::mt19937 random(4242);
  for (int round = 0; round < 20000; ++round) {
    std::string text(random() % 40, ' ');
    for (char& c : text) c = "[#]a"[random() % 4];
    ASSERT_EQ(testsupport::CutBlocksLiterally(text), Blocks(text)) << text;
  }
}

TEST(RaceId, ParsesLikeStrtolBase16) {
  const struct {
    std::string text;
    std::optional<std::int32_t> value;
  } cases[] = {
      {"1A2B", 0x1A2B},
      {" 1A2B ", 0x1A2B},
      {"\t\n\v\f\r1a2b", 0x1A2B},
      {"1A2Bzz", 0x1A2B},
      {"0x1A2B", 0x1A2B},
      {"0X1a2b", 0x1A2B},
      {"+1A2B", 0x1A2B},
      {"-1", -1},
      {"-0x10", -16},
      {"0x", 0},
      {"0xg", 0},
      {"00000000000000001", 1},
      {"7FFFFFFF", 0x7FFFFFFF},
      {"-80000000", INT32_MIN},
      {"80000000", std::nullopt},
      {"-80000001", std::nullopt},
      {"FFFFFFFFFFFFFFFFFFFFFFFF", std::nullopt},
      {"", std::nullopt},
      {" ", std::nullopt},
      {"zz", std::nullopt},
      {"x1", std::nullopt},
      {"+", std::nullopt},
      {"- 1", std::nullopt},
      {"+-1", std::nullopt},
      {"\xA0"
       "1",
       std::nullopt},  // not white space in the C locale
  };
  for (const auto& c : cases) EXPECT_EQ(c.value, ParseRaceId(c.text)) << '"' << c.text << '"';
}

TEST(DirectiveMods, SelectedByCompanionNameOrFamilyPrefix) {
  const std::string companion = DescrambleLiteral(lit::kRaceCompanion);
  std::string shouted = companion;
  for (char& c : shouted) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_TRUE(IsDirectiveMod(companion));
  EXPECT_TRUE(IsDirectiveMod(shouted));
  const std::string prefix = DescrambleLiteral(lit::kFamilyPrefix);
  EXPECT_TRUE(IsDirectiveMod(prefix));
  EXPECT_TRUE(IsDirectiveMod(prefix + "Anything.esp"));
  std::string upperPrefix = prefix;
  upperPrefix[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(upperPrefix[0])));
  EXPECT_TRUE(IsDirectiveMod(upperPrefix + "x.esm"));
  EXPECT_FALSE(IsDirectiveMod("x" + prefix + ".esp"));
  EXPECT_FALSE(IsDirectiveMod(prefix.substr(0, 2)));
  EXPECT_FALSE(IsDirectiveMod(""));
  EXPECT_FALSE(IsDirectiveMod("Skyrim.esm"));
}

// Races are stand-in pointers into this array; the parser never dereferences them.
class Directives : public test::CleanGlobals {
 protected:
  host::RaceForm* Race(std::uint32_t formId) {
    auto [it, inserted] = races_.try_emplace(formId, nullptr);
    if (inserted) it->second = reinterpret_cast<host::RaceForm*>(&storage_[races_.size()]);
    return it->second;
  }
  // Every id in `known` is a race; anything else is no form or not a race.
  RaceLookup LookupOf(std::vector<std::uint32_t> known) {
    return [this, known](std::uint32_t formId) -> host::RaceForm* {
      for (std::uint32_t id : known)
        if (id == formId) return Race(id);
      return nullptr;
    };
  }
  void Parse(std::string_view text, std::uint8_t loadIndex = 0x2A, std::vector<std::uint32_t> known = {}) {
    ParseDirectiveText(text, loadIndex, LookupOf(std::move(known)), g_raceGroups);
  }
  RaceGroup& Group(const std::string& name) { return g_raceGroups.at(name); }
  RaceGroup* Default() { return &g_raceGroups.at(DescrambleLiteral(lit::kDefaultGroup)); }

  std::map<std::uint32_t, host::RaceForm*> races_;
  char storage_[256] = {};
};

TEST_F(Directives, WorkedExample) {
  Parse("[##Base|b|b|||##]", 0x01);
  Parse("An introduction.\n[##Small|sm|smf|Base||1A2B,1A2C, ##]\nThanks.", 0x2A, {0x2A001A2B, 0x2A001A2C});
  const RaceGroup& small = Group("Small");
  EXPECT_EQ("Small", small.name);
  EXPECT_EQ("sm", small.maleFolder);
  EXPECT_EQ("smf", small.femaleFolder);
  EXPECT_EQ(&Group("Base"), small.maleFallback);
  EXPECT_EQ(Default(), small.femaleFallback);
  EXPECT_EQ((std::vector<host::RaceForm*>{Race(0x2A001A2B), Race(0x2A001A2C)}), small.races);
}

TEST_F(Directives, SeedsTheDefaultGroupOnce) {
  Parse("");
  ASSERT_EQ(1u, g_raceGroups.size());
  const RaceGroup* seeded = Default();
  EXPECT_TRUE(IsDefaultGroup(*seeded));
  EXPECT_EQ("", seeded->maleFolder);
  EXPECT_EQ(nullptr, seeded->maleFallback);
  EXPECT_TRUE(seeded->races.empty());
  Parse("[##" + DescrambleLiteral(lit::kDefaultGroup) +
        "|x|y|||##]");  // overwrites the entry in place; still recognised by name
  EXPECT_EQ(seeded, Default());
  EXPECT_EQ("x", seeded->maleFolder);
  EXPECT_TRUE(IsDefaultGroup(*seeded));
  SeedDefaultGroup(g_raceGroups);
  EXPECT_EQ("x", seeded->maleFolder);
}

TEST_F(Directives, FieldsWithoutSeparatorsRepeatTheWholeText) {
  Parse("[##1,2,x##]", 0x05, {0x05000001, 0x05000002});
  const RaceGroup& g = Group("1,2,x");
  EXPECT_EQ("1,2,x", g.maleFolder);
  EXPECT_EQ("1,2,x", g.femaleFolder);
  EXPECT_EQ(Default(), g.maleFallback);
  EXPECT_EQ((std::vector<host::RaceForm*>{Race(0x05000001), Race(0x05000002)}), g.races);

  Parse("[##Two|m|f##]");  // fallback names and race list are "f"
  EXPECT_EQ("f", Group("Two").femaleFolder);
  EXPECT_TRUE(Group("Two").races.empty());
}

TEST_F(Directives, EmptyFieldsGivePlaceholdersAndTheDefaultFallback) {
  Parse("[##Name|||||##]");
  const RaceGroup& g = Group("Name");
  EXPECT_EQ("FOUTRE LE CAMP", g.maleFolder);
  EXPECT_EQ("FOUTRE LE CAMP", g.femaleFolder);
  EXPECT_EQ(Default(), g.maleFallback);
  EXPECT_EQ(Default(), g.femaleFallback);
  EXPECT_TRUE(g.races.empty());
  // Once a group with an empty name exists, an empty fallback name names it.
  Parse("[##|e|e|||##][##Other|||||##]");
  EXPECT_EQ(&Group(""), Group("Other").maleFallback);
}

TEST_F(Directives, FallbacksResolveWhenTheBlockIsRead) {
  Parse("[##A|a|a|B|Later|##][##B|b1|b1|||##][##C|c|c|B|A|##]", 0x10, {0x10000001});
  EXPECT_EQ(Default(), Group("A").maleFallback);  // B came later
  EXPECT_EQ(Default(), Group("A").femaleFallback);
  RaceGroup* b = &Group("B");
  EXPECT_EQ(b, Group("C").maleFallback);
  EXPECT_EQ(&Group("A"), Group("C").femaleFallback);

  // A later mod redefines B entirely, in place: C sees the new contents; nothing is merged.
  Parse("[##B|b2||C||1,##]", 0x10, {0x10000001});
  EXPECT_EQ(b, &Group("B"));
  EXPECT_EQ("b2", Group("C").maleFallback->maleFolder);
  EXPECT_EQ("FOUTRE LE CAMP", b->femaleFolder);
  EXPECT_EQ(&Group("C"), b->maleFallback);  // now a cycle B -> C -> B
  EXPECT_EQ(Default(), b->femaleFallback);
  EXPECT_EQ((std::vector<host::RaceForm*>{Race(0x10000001)}), b->races);
  Parse("[##B|b3|b3|||##]");
  EXPECT_TRUE(b->races.empty());
  EXPECT_EQ(Default(), b->maleFallback);
}

TEST_F(Directives, RaceIdsSkipWhatDoesNotParseOrResolve) {
  Parse("[##R||||| 1A2B ,\t0x1A2B,1A2Bzz,+1a2b,,zz,80000000,FFFFFFFFF,-1,-80000000,7FFFFFFF,0x,404,1A2B,tail##]", 0x2A,
        {0x2A001A2B, 0xFFFFFFFF, 0xAA000000, 0x7FFFFFFF, 0x2A000000});
  EXPECT_EQ((std::vector<host::RaceForm*>{Race(0x2A001A2B), Race(0x2A001A2B), Race(0x2A001A2B), Race(0x2A001A2B),
                                          Race(0xFFFFFFFF), Race(0xAA000000), Race(0x7FFFFFFF), Race(0x2A000000),
                                          Race(0x2A001A2B)}),
            Group("R").races);
}

// Each delimiter rule with real races on both sides of it: a lax reading of any of them would take
// a race the block does not name.
TEST_F(Directives, OnlyIdsEndedByACommaInsideTheBlockAreRaces) {
  const struct {
    const char* what;
    const char* text;
    std::vector<std::uint32_t> races;  // local IDs; every one of 1 to 4 is a race
  } cases[] = {
      {"the last ID without its comma", "[##R|||||1,2##]", {1}},
      {"the last ID without its comma, a space before the close", "[##R|||||1,2 ##]", {1}},
      {"the only ID without its comma", "[##R|||||3##]", {}},
      {"an ID whose text goes on past a field separator: read up to its digits", "[##R|||||1,2|3,##]", {1, 2}},
      {"IDs after the block's close", "[##R|||||1,##]2,3, [##S|||||##]", {1}},
      {"IDs before the block's open", "4,[##R|||||1,##]", {1}},
  };
  for (const auto& c : cases) {
    g_raceGroups.clear();
    Parse(c.text, 0x2A, {0x2A000001, 0x2A000002, 0x2A000003, 0x2A000004});
    std::vector<host::RaceForm*> expected;
    for (const std::uint32_t id : c.races) expected.push_back(Race(0x2A000000 | id));
    EXPECT_EQ(expected, Group("R").races) << c.what << ": " << c.text;
  }
}

TEST_F(Directives, SameIdTextInTwoModsNamesTwoForms) {
  Parse("[##M1|||||10,##]", 0x01, {0x01000010});
  Parse("[##M2|||||10,##]", 0x02, {0x02000010});
  EXPECT_EQ(std::vector<host::RaceForm*>{Race(0x01000010)}, Group("M1").races);
  EXPECT_EQ(std::vector<host::RaceForm*>{Race(0x02000010)}, Group("M2").races);
}

TEST_F(Directives, FoldersThatLeaveTheMeshFolderBecomePlaceholders) {
  const struct {
    std::string folder;
    bool unsafe;
  } cases[] = {
      {"armor\\foo", false},
      {"armor/foo/", false},
      {"a..b", false},
      {"..x\\y", false},
      {"a/./b", false},
      {".a", false},
      {"/abs", true},
      {"\\abs", true},
      {"C:\\x", true},
      {"a:b", true},
      {"..", true},
      {"..\\up", true},
      {"a/../b", true},
      {"a\\..", true},
      {"a\\..\\", true},
      {"...", true},
      {".. ", true},
      {"a\\. .\\b", true},
      {std::string("..\0x", 4), true},
  };
  for (const auto& c : cases) {
    Parse("[##G|" + c.folder + "|" + c.folder + "|||##]");
    EXPECT_EQ(c.unsafe ? "FOUTRE LE CAMP" : c.folder, Group("G").maleFolder) << c.folder;
    EXPECT_EQ(c.unsafe ? "FOUTRE LE CAMP" : c.folder, Group("G").femaleFolder) << c.folder;
  }
}

// Later steps walk the groups in byte order, bytes taken as unsigned: a prefix first, capitals
// before lower case, bytes above 0x7F last.
TEST_F(Directives, GroupsAreOrderedByUnsignedBytes) {
  Parse("[##\xC0|||||##][##b|||||##][##B|||||##][##ab|||||##][##a|||||##]");
  Strings names;
  for (const auto& [name, group] : g_raceGroups) names.push_back(name);
  EXPECT_EQ((Strings{"B", DescrambleLiteral(lit::kDefaultGroup), "a", "ab", "b", "\xC0"}), names);
}

TEST_F(Directives, SeveralBlocksAndBrokenDelimiters) {
  Parse("##] [##A|a|a|||##] text [##B|b|b|A|A|##] [##C|c|c|||");
  EXPECT_EQ(3u, g_raceGroups.size());  // default, A, B
  EXPECT_EQ(&Group("A"), Group("B").maleFallback);
  EXPECT_FALSE(g_raceGroups.contains("C"));
}

TEST_F(Directives, LongDescriptionsHaveNoBound) {
  std::string text(100000, 'x');
  for (int i = 0; i < 2000; ++i) text += "[##G" + std::to_string(i) + "|f|f|||1,##]" + std::string(50, '#');
  Parse(text, 0x01, {0x01000001});
  EXPECT_EQ(2001u, g_raceGroups.size());
  EXPECT_EQ(1u, Group("G1999").races.size());
}

// Only the race companion's and the family's descriptions are read, each with its own load index,
// in the order given; the others are told as not read, and an empty list still seeds the default.
TEST_F(Directives, ModDescriptionsReadOnlyTheFamilyInOrder) {
  const std::string prefix = DescrambleLiteral(lit::kFamilyPrefix);
  const std::string first = prefix + "First.esp";
  const std::string second = prefix + "Second.esp";
  const std::string companion = DescrambleLiteral(lit::kRaceCompanion);
  const std::vector<ModDescription> mods = {
      {"Skyrim.esm", "[##Outside|o|o|||1,##]", 0x00},
      {first, "[##G|first|first|||1,##]", 0x03},
      {companion, "[##C|c|c|||2,##]", 0x04},
      {second, "[##G|second|second|||1,##]", 0x07},
  };
  std::vector<std::string> heard;
  DirectiveObserver observer;
  observer.modRead = [&](const ModDescription& mod) { heard.push_back("read " + std::string(mod.fileName)); };
  observer.modNotRead = [&](const ModDescription& mod) { heard.push_back("not read " + std::string(mod.fileName)); };
  ParseModDescriptions(mods, LookupOf({0x03000001, 0x04000002, 0x07000001}), g_raceGroups, &observer);

  EXPECT_EQ((std::vector<std::string>{"not read Skyrim.esm", "read " + first, "read " + companion, "read " + second}),
            heard);
  EXPECT_EQ(0u, g_raceGroups.count("Outside"));
  EXPECT_EQ("second", Group("G").maleFolder);  // the later file's block wins
  EXPECT_EQ((std::vector<host::RaceForm*>{Race(0x07000001)}), Group("G").races);
  EXPECT_EQ((std::vector<host::RaceForm*>{Race(0x04000002)}), Group("C").races);

  g_raceGroups.clear();
  ParseModDescriptions({}, LookupOf({}), g_raceGroups);
  EXPECT_EQ(1u, g_raceGroups.size());
  EXPECT_NE(nullptr, Default());
}

// The companions are found by whole file name, A-Z case ignored, the first of two; from position
// 255 on a file has no load index.
TEST(ModIndex, FoundByWholeNameIgnoringCase) {
  const std::vector<std::string_view> names = {"Skyrim.esm", "Update.esm", "rmfrace.esp", "RMFRace.esp"};
  EXPECT_EQ(2, ModPositionByName(names, "RMFRace.esp"));
  EXPECT_EQ(0, ModPositionByName(names, "SKYRIM.ESM"));
  EXPECT_EQ(-1, ModPositionByName(names, "RMFRace"));
  EXPECT_EQ(-1, ModPositionByName({}, "Skyrim.esm"));
  const struct {
    int position;
    std::uint8_t index;
  } cases[] = {{-1, kModNotLoaded}, {0, 0}, {254, 254}, {255, kModNotLoaded}, {256, kModNotLoaded},
               {511, kModNotLoaded}};
  for (const auto& c : cases) EXPECT_EQ(c.index, ModIndexAtPosition(c.position)) << c.position;
}

// The observer hears every decision the parser takes, in order, and the groups come out the same
// as without it.
TEST_F(Directives, ObserverHearsWhatWasIgnoredAndWhy) {
  std::vector<std::string> heard;
  const auto text = [](std::string_view view) { return "'" + std::string(view) + "'"; };
  DirectiveObserver observer;
  observer.block = [&](std::string_view inner) { heard.push_back("block " + text(inner)); };
  observer.folderReplaced = [&](Sex sex, std::string_view f) {
    heard.push_back("folder " + std::to_string(sex) + text(f));
  };
  observer.fallbackUnresolved = [&](Sex sex, std::string_view n) {
    heard.push_back("fallback " + std::to_string(sex) + text(n));
  };
  observer.idUnparsed = [&](std::string_view id) { heard.push_back("unparsed " + text(id)); };
  observer.idNotRace = [&](std::string_view id, std::uint32_t formId) {
    heard.push_back("not race " + text(id) + " " + std::to_string(formId));
  };
  observer.race = [&](std::string_view id, std::uint32_t formId) {
    heard.push_back("race " + text(id) + " " + std::to_string(formId));
  };
  observer.stored = [&](const RaceGroup& group) { heard.push_back("stored " + text(group.name)); };
  observer.unterminated = [&](std::string_view rest) { heard.push_back("unterminated " + text(rest)); };

  const std::string description = "[##A|a|a|||##] x [##B||..\\up|A|Nope|1,zz,2,80000000,3##] [##C|c";
  ParseDirectiveText(description, 0x01, LookupOf({0x01000001}), g_raceGroups, &observer);
  EXPECT_EQ((std::vector<std::string>{"block 'A|a|a|||'", "fallback 0''", "fallback 1''", "stored 'A'",
                                      "block 'B||..\\up|A|Nope|1,zz,2,80000000,3'", "folder 0''", "folder 1'..\\up'",
                                      "fallback 1'Nope'", "race '1' 16777217", "unparsed 'zz'", "not race '2' 16777218",
                                      "unparsed '80000000'", "stored 'B'", "unterminated '[##C|c'"}),
            heard);

  RaceGroupMap withObserver = g_raceGroups;
  g_raceGroups.clear();
  ParseDirectiveText(description, 0x01, LookupOf({0x01000001}), g_raceGroups);
  ASSERT_EQ(withObserver.size(), g_raceGroups.size());
  const RaceGroup& b = Group("B");
  EXPECT_EQ("FOUTRE LE CAMP", b.femaleFolder);
  EXPECT_EQ(withObserver.at("B").races, b.races);
}

}  // namespace
}  // namespace rmf
