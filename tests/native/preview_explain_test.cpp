// The preview's explanation of the directive blocks and the group folders, on small load orders and
// data folders made in code: each warning that tells an author what the plugin drops, raised where
// it applies and silent where it does not.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "archive_writer/archive_writer.h"
#include "game_directory.h"
#include "host/literals.h"
#include "preview/armor_outcome_report.h"
#include "preview/companion_report.h"
#include "preview/directive_report.h"
#include "preview/explain_report.h"
#include "preview/mesh_report.h"
#include "preview/race_report.h"
#include "preview/report_json.h"
#include "preview/report_page.h"
#include "preview/variant_report.h"
#include "preview/verdict.h"
#include "setup/fixed_forms.h"

namespace rmf::preview {
namespace {

namespace fs = std::filesystem;
using namespace mod_files;

std::string FamilyFile(const std::string& stem) { return DescrambleLiteral(lit::kFamilyPrefix) + stem + ".esp"; }

LoadOrderContents LoadOrderOf(const std::vector<std::pair<std::string, std::string>>& filesAndDescriptions) {
  LoadOrderContents contents;
  for (const auto& [name, description] : filesAndDescriptions) {
    ModFileHeader header;
    header.description = description;
    contents.files.push_back(LoadOrderFile{name, header, true});
  }
  return contents;
}

// Every warning text anywhere below `value`, joined, so that a case can look for a phrase.
std::string WarningsIn(const Json& value) {
  std::string found;
  if (value.is_object()) {
    for (const auto& [key, member] : value.items()) {
      if ((key == "warning" || key == "warnings") && member.is_string()) found += member.get<std::string>() + "\n";
      if (key == "warnings" && member.is_array()) {
        for (const Json& text : member)
          if (text.is_string()) found += text.get<std::string>() + "\n";
      }
      found += WarningsIn(member);
    }
  } else if (value.is_array()) {
    for (const Json& element : value) found += WarningsIn(element);
  }
  return found;
}

class PreviewDirectives : public test::CleanGlobals {};

TEST_F(PreviewDirectives, EachDroppedIntentIsWarnedAboutOnlyWhereItOccurs) {
  const struct {
    const char* what;
    std::string file;
    std::string description;
    const char* phrase;  // in a warning of the report
    bool raised;
  } cases[] = {
      {"a block never closed", FamilyFile("A"), "[##G|g|g|||##] [##H|h|h", "is never closed with '##]'", true},
      {"every block closed", FamilyFile("A"), "[##G|g|g|||##] [##H|h|h|||##]", "is never closed", false},
      {"blocks outside the family", "Other.esp", "[##G|g|g|||##]", "they are never read", true},
      {"a file outside the family without blocks", "Other.esp", "no blocks", "never read", false},
      {"a folder ending in a backslash", FamilyFile("A"), "[##G|g\\|g|||##]", "ends in '\\'", true},
      {"a folder ending in a slash", FamilyFile("A"), "[##G|g|g/|||##]", "ends in '/'", true},
      {"folders without a trailing separator", FamilyFile("A"), "[##G|g\\m|g\\f|||##]", "ends in", false},
      {"a folder leaving the mesh folder", FamilyFile("A"), "[##G|..\\up|g|||##]", "leaves the mesh folder", true},
      {"folders inside the mesh folder", FamilyFile("A"), "[##G|a\\b|g|||##]", "leaves the mesh folder", false},
  };
  for (const auto& c : cases) {
    const Json report = ToJson(ReadDirectives(LoadOrderOf({{"Skyrim.esm", ""}, {c.file, c.description}})));
    EXPECT_EQ(c.raised, WarningsIn(report).find(c.phrase) != std::string::npos) << c.what << "\n" << report.dump(2);
  }
}

// A race named twice in one block is listed twice by the variants: warned about, and only then.
TEST_F(PreviewDirectives, ARaceNamedTwiceInABlockIsWarnedAbout) {
  for (const auto& [description, raised] :
       {std::pair("[##G|g|g|||D01,D01,##]", true), std::pair("[##G|g|g|||D01,D02,##]", false),
        std::pair("[##G|g|g|||D01,##][##H|h|h|||D01,##]", false)}) {
    LoadOrderContents contents = LoadOrderOf({{FamilyFile("A"), description}});
    for (const std::uint32_t race : {0x00000D01u, 0x00000D02u}) contents.races[race].id.formId = race;
    const std::string warnings = WarningsIn(ToJson(ReadDirectives(contents)));
    EXPECT_EQ(raised, warnings.find("names the race 0x00000D01 more than once") != std::string::npos)
        << description << "\n"
        << warnings;
  }
}

// The placeholder stands for a folder the block left empty or unsafe: it is shown as no folder,
// never as its raw text.
TEST_F(PreviewDirectives, ThePlaceholderIsShownAsNoFolder) {
  const DirectivesSection report = ReadDirectives(LoadOrderOf({{FamilyFile("A"), "[##G||..\\up|||##]"}}));
  const GroupDefinition& block = report.mods[0].blocks[0].definition;
  EXPECT_FALSE(block.maleFolder) << ToJson(report).dump(2);
  EXPECT_FALSE(block.femaleFolder) << ToJson(report).dump(2);
  EXPECT_EQ(std::string::npos, ToJson(report).dump().find(std::string(kPlaceholderFolder)));
}

class PreviewMeshes : public test::InGameDirectory {
 protected:
  Json Meshes(const std::string& block, const std::vector<std::string>& archivePaths = {}) {
    ReadDirectives(LoadOrderOf({{FamilyFile("A"), block}}));
    std::vector<std::string> problems;
    ArchivesOfKey archivesOfKey;
    return ToJson(IndexMeshes(archivePaths, problems, archivesOfKey));
  }
  static void WriteArchive(const std::string& name, const std::vector<testsupport::ArchiveFolder>& folders) {
    const std::vector<std::uint8_t> bytes = testsupport::WriteArchive(folders);
    std::ofstream(fs::path("Data") / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
};

TEST_F(PreviewMeshes, AFolderWithoutMeshesIsWarnedAbout) {
  Touch("full/m/helm.nif");
  Touch("full/f/helm.nif");
  const std::string warnings = WarningsIn(Meshes("[##G|full\\m|empty|||##]"));
  EXPECT_NE(std::string::npos, warnings.find("the female folder 'empty' holds no mesh")) << warnings;
  EXPECT_EQ(std::string::npos, warnings.find("the male folder")) << warnings;
}

// A mesh is a .nif file: a readme below a group folder is counted apart, and a folder holding
// nothing else has no mesh.
TEST_F(PreviewMeshes, OnlyNifFilesCountAsMeshes) {
  Touch("docs/m/readme.txt");
  Touch("docs/f/helm.NIF");
  const Json meshes = Meshes("[##G|docs\\m|docs\\f|||##]");
  const Json& group = meshes["groups"][0];
  EXPECT_EQ(Json::array(), group["male"]["loose"]) << meshes.dump(2);
  EXPECT_EQ(1, group["male"]["otherFiles"]) << meshes.dump(2);
  EXPECT_EQ(1u, group["female"]["loose"].size()) << meshes.dump(2);
  EXPECT_NE(std::string::npos, WarningsIn(meshes).find("the male folder 'docs\\m' holds no mesh")) << meshes.dump(2);
}

// An archive entry under "smallish\" contains the folder "small", so the plugin indexes it, but no
// model path query for "meshes\small\..." reaches it; an entry under the folder itself draws nothing.
// (The archives are opened by the path given: "/" here, where "\" is no separator.)
TEST_F(PreviewMeshes, AFolderMatchedOnlyAsThePrefixOfALongerOneIsWarnedAbout) {
  WriteArchive("Prefix.bsa", {{"meshes\\smallish", {"helm.nif"}}});
  const std::string prefixOnly = WarningsIn(Meshes("[##G|small|small|||##]", {"Data/Prefix.bsa"}));
  EXPECT_NE(std::string::npos, prefixOnly.find("longer folder name 'smallish'")) << prefixOnly;

  WriteArchive("Exact.bsa", {{"meshes\\small", {"helm.nif"}}, {"meshes\\smallish", {"helm.nif"}}});
  const std::string exact = WarningsIn(Meshes("[##G|small|small|||##]", {"Data/Exact.bsa"}));
  EXPECT_EQ(std::string::npos, exact.find("longer folder name")) << exact;
  EXPECT_EQ(std::string::npos, exact.find("holds no mesh")) << exact;
}

TEST_F(PreviewMeshes, ADirectoryLinkInAGroupFolderIsWarnedAbout) {
  Touch("linked/m/helm.nif");
  Touch("elsewhere/boots.nif");
  std::error_code error;
  fs::create_directory_symlink(fs::absolute("Data/meshes/elsewhere"), "Data/meshes/linked/m/more", error);
  if (error) GTEST_SKIP() << "no directory links here: " << error.message();
  const std::string warnings = WarningsIn(Meshes("[##G|linked\\m|linked\\m|||##]"));
  EXPECT_NE(std::string::npos, warnings.find("holds the directory link")) << warnings;

  fs::remove("Data/meshes/linked/m/more");
  const std::string without = WarningsIn(Meshes("[##G|linked\\m|linked\\m|||##]"));
  EXPECT_EQ(std::string::npos, without.find("directory link")) << without;
}

// Every addon an armor names is accounted for, eligible or with the rule that left it out, decided
// by the plugin's own eligibility function; and every armor says why it got the variants it got.
class PreviewArmorOutcomes : public ::testing::Test {
 protected:
  static constexpr std::uint32_t kPlayable = 0x00000101, kNotPlayable = 0x00000102, kKeyword = 0x00000201;
  static constexpr std::uint32_t kGood = 0x00000B01, kUnplayable = 0x00000B02, kNoRace = 0x00000B03,
                                 kKeywordRace = 0x00000B04, kDeleted = 0x00000B05, kNotLoaded = 0xFF000B06;

  void SetUp() override {
    contents_.files.push_back(LoadOrderFile{"Skyrim.esm", ModFileHeader{}, true});
    contents_.races[kPlayable] = RaceRecord{{kPlayable, 0, 0, "Playable"}, kVariedRaceFlag, {}};
    contents_.races[kNotPlayable] = RaceRecord{{kNotPlayable, 0, 0, "Beast"}, 0, {}};
    contents_.keywords[kKeyword] = KeywordRecord{{kKeyword, 0, 0, "Word"}};
    Addon(kGood, kPlayable);
    Addon(kUnplayable, kNotPlayable);
    Addon(kNoRace, 0);
    Addon(kKeywordRace, kKeyword);
    Addon(kDeleted, kPlayable).id.recordFlags = 0x20;
    Addon(kNotLoaded, kPlayable);
  }
  ArmorAddonRecord& Addon(std::uint32_t formId, std::uint32_t primaryRace) {
    ArmorAddonRecord& addon = contents_.armorAddons[formId];
    addon.id.formId = formId;
    addon.primaryRace = primaryRace;
    return addon;
  }
  // One armor naming these addons, and what the game held of it after the setup.
  ArmorOutcome Outcome(const std::vector<std::uint32_t>& addons, std::size_t variantsMade, std::size_t groups = 2,
                       bool setupRuns = true) {
    contents_.armors[0x00000A01] = ArmorRecord{{0x00000A01, 0, 0, "Cuirass"}, addons};
    GameDump dump;
    DumpArmor& held = dump[0x00000A01];
    held.addons = addons;
    for (std::size_t i = 0; i < variantsMade; ++i)
      held.variants.push_back({"new addon #" + std::to_string(i + 1), {}, {}});
    return DescribeArmorOutcomes(contents_, dump, groups, setupRuns).armors[0];
  }

  LoadOrderContents contents_;
};

TEST_F(PreviewArmorOutcomes, EachAddonIsEligibleOrNamesTheRuleThatLeftItOut) {
  const struct {
    std::uint32_t addon;
    const char* why;  // empty: eligible
  } cases[] = {
      {kGood, ""},
      {kUnplayable, "is not playable"},
      {kNoRace, "has no primary race"},
      {kKeywordRace, "is a keyword, not a race"},
      {kDeleted, "its record is deleted"},
      {kNotLoaded, "the index of no loaded file"},
      {0, "a null reference"},
      {kPlayable, "not an armor addon"},
      {0x00000C99, "names no form of the load order"},
  };
  for (const auto& c : cases) {
    const ArmorOutcome armor = Outcome({c.addon}, 0);
    const AddonOutcome& addon = armor.addons[0];
    const bool eligible = c.why[0] == '\0';
    EXPECT_EQ(eligible, !addon.whyNot) << ToJson(armor).dump();
    if (!eligible) EXPECT_NE(std::string::npos, addon.whyNot.value_or("").find(c.why)) << ToJson(armor).dump();
  }
}

TEST_F(PreviewArmorOutcomes, EachArmorSaysWhyItGotTheVariantsItGot) {
  const struct {
    std::vector<std::uint32_t> addons;
    std::size_t made, groups;
    bool setupRuns;
    const char* why;
  } cases[] = {
      {{kGood, kUnplayable}, 2, 2, true, "2 variant(s): 2 group(s) x 1 eligible addon(s)"},
      {{kGood, kGood}, 3, 2, true, "3 of 4 variants made"},
      {{}, 0, 2, true, "the armor has no addon"},
      {{kUnplayable, kNoRace}, 0, 2, true, "none of its 2 addon(s) is eligible"},
      {{kGood}, 0, 0, true, "no directive block defines a race group"},
      {{kGood}, 0, 2, false, "a required companion is missing"},
  };
  for (const auto& c : cases) {
    const ArmorOutcome armor = Outcome(c.addons, c.made, c.groups, c.setupRuns);
    EXPECT_NE(std::string::npos, armor.why.find(c.why)) << ToJson(armor).dump();
    EXPECT_EQ(c.made, armor.variants);
  }
}

// One armor varied for two groups, read back from the game's state as the preview reads it: where
// each model path came from and which keys its lookup tried, and the answer for the group's race.
class PreviewVariants : public test::InGameDirectory {
 protected:
  // A base race of the game and the keyword companion's keyword that stands for it.
  static constexpr std::uint32_t kHuman = kKeywordRacePairs[0].baseRace;
  static constexpr std::uint32_t kStandsForHuman = 0x02000000 | kKeywordRacePairs[0].keyword;
  static constexpr std::uint32_t kSmallRace = 0x01000D01, kBeast = 0x00000102;
  static constexpr std::uint32_t kHelm = 0x00000A01, kBeastHelm = 0x00000A02;

  void SetUp() override {
    InGameDirectory::SetUp();
    contents_ =
        LoadOrderOf({{"Skyrim.esm", ""},
                     {FamilyFile("A"), "[##Base|base\\m|base\\f|||##] [##Small|small\\m|small\\f|Base|Base|D01,##]"},
                     {DescrambleLiteral(lit::kKeywordCompanion), ""},
                     {DescrambleLiteral(lit::kRaceCompanion), ""}});
    contents_.races[kHuman] = RaceRecord{{kHuman, 0, 0, "Human"}, kVariedRaceFlag, {}};
    contents_.races[kBeast] = RaceRecord{{kBeast, 0, 0, "Beast"}, 0, {}};
    // SmallRace stands for Human through the keyword companion's base-race map.
    contents_.keywords[kStandsForHuman] = KeywordRecord{{kStandsForHuman, 0, 0, "StandsForHuman"}};
    contents_.races[kSmallRace] = RaceRecord{{kSmallRace, 0, 0, "SmallRace"}, kVariedRaceFlag, {kStandsForHuman}};
    AddArmor(kHelm, 0x00000B01, kHuman);
    AddArmor(kBeastHelm, 0x00000B02, kBeast);
    Touch("small/m/armor/helm.nif");
    Touch("base/f/armor/helm.nif");
    baseRaces_ = BaseRaceByKeyword(contents_);
  }
  void AddArmor(std::uint32_t armor, std::uint32_t addon, std::uint32_t race) {
    ArmorAddonRecord& record = contents_.armorAddons[addon];
    record.id.formId = addon;
    record.primaryRace = race;
    record.models = {"armor\\helm.nif", "armor\\helm.nif", "", ""};
    contents_.armors[armor] = ArmorRecord{{armor, 0, 0, "Helm"}, {addon}};
  }

  LoadOrderContents contents_;
  BaseRaceMap baseRaces_;  // found in the load order, as the plugin finds it
};

// What the plugin made in the game: one variant per group (Base, then Small) of the helm's eligible
// addon, with the races and paths the plugin gives them.
GameDump GameStateAfterTheSetup() {
  const DumpVariant baseVariant{"new addon #1", {}, {"armor\\helm.nif", "base\\f\\armor\\helm.nif", "", ""}};
  const DumpVariant smallVariant{
      "new addon #2", {0x01000D01}, {"small\\m\\armor\\helm.nif", "base\\f\\armor\\helm.nif", "", ""}};
  return {{0x00000A01, DumpArmor{{0x00000B01}, {baseVariant, smallVariant}}},
          {0x00000A02, DumpArmor{{0x00000B02}, {}}}};
}

TEST_F(PreviewVariants, ModelPathsShowTheKeysTriedAndRacesTheirAnswer) {
  const DirectivesSection directives = ReadDirectives(contents_);
  std::vector<std::string> problems;
  ArchivesOfKey archivesOfKey;
  IndexMeshes({}, problems, archivesOfKey);
  const GameDump dump = GameStateAfterTheSetup();
  const VariantsPart variants = DescribeVariants(contents_, dump, baseRaces_, archivesOfKey);
  ASSERT_EQ(1u, variants.armors.size());
  const std::string shown = ToJson(variants.armors[0]).dump(2);
  const std::optional<PairedVariant>& small = variants.armors[0].variants[1].paired;
  ASSERT_TRUE(small && small->group == "Small") << shown;
  EXPECT_EQ(0u, variants.totals.pathsDisagreeing) << shown;
  EXPECT_EQ(1u, small->racesFrom.size()) << shown;
  // Base lists no race: its variant's empty race list says why.
  EXPECT_TRUE(variants.armors[0].variants[0].paired->racesWhyNone) << shown;

  const ModelAnswer& male = small->models[0];
  EXPECT_EQ("group folder", male.from) << shown;
  ASSERT_EQ(1u, male.tried.size()) << shown;
  EXPECT_EQ(std::vector<std::string>{"loose"}, male.tried[0].found);

  // The female mesh is missing in Small's folder and found in its fallback Base's: both keys tried.
  const ModelAnswer& female = small->models[1];
  EXPECT_EQ("fallback group 'Base' folder", female.from) << shown;
  ASSERT_EQ(2u, female.tried.size()) << shown;
  EXPECT_EQ("Small", female.tried[0].group);
  EXPECT_TRUE(female.tried[0].found.empty());
  EXPECT_EQ("Base", female.tried[1].group);

  // An empty source path is shown as none.
  EXPECT_FALSE(small->models[2].sourcePath) << shown;

  // The race's answer: the helm serves it through Small's variant; the beast helm does not, because
  // its only addon is not eligible.
  ASSERT_EQ((BaseRaceMap{{kStandsForHuman, kHuman}}), baseRaces_);
  const std::vector<RaceAnswer> races = DescribeRaces(contents_, dump, directives, variants.armors, baseRaces_, true);
  ASSERT_EQ(1u, races.size());
  const RaceAnswer& race = races[0];
  const std::string answer = ToJson(race).dump(2);
  EXPECT_EQ("SmallRace", race.race.editorId);
  EXPECT_FALSE(race.why) << answer;
  ASSERT_EQ(1u, race.served.size()) << answer;
  EXPECT_EQ(0x00000A01u, race.served[0].armor.formId);
  EXPECT_EQ("Small", race.served[0].variants[0].group);
  ASSERT_EQ(1u, race.notServed.size()) << answer;
  EXPECT_NE(std::string::npos, race.notServed[0].why.find("no addon of the armor is eligible"));
  EXPECT_EQ(0x00000A02u, race.notServed[0].armors[0].formId);
}

// The answer for the race and the helm when one thing of the world changes: the first reason that
// applies, from those that keep every armor from the race to those of one armor.
TEST_F(PreviewVariants, EachReasonARaceLacksAnArmorIsGiven) {
  const auto answer = [&](const GameDump& dump, bool setupRuns, const BaseRaceMap& baseRaces) {
    const DirectivesSection directives = ReadDirectives(contents_);
    std::vector<std::string> problems;
    ArchivesOfKey archivesOfKey;
    IndexMeshes({}, problems, archivesOfKey);
    const VariantsPart variants = DescribeVariants(contents_, dump, baseRaces, archivesOfKey);
    const std::vector<RaceAnswer> races =
        DescribeRaces(contents_, dump, directives, variants.armors, baseRaces, setupRuns);
    if (races.empty()) return std::string("no race");
    for (const ServedArmor& served : races[0].served)
      if (served.armor.formId == 0x00000A01) return std::string("served");
    for (const NotServed& reason : races[0].notServed)
      for (const FormRef& armor : reason.armors)
        if (armor.formId == 0x00000A01) return reason.why;
    return std::string("not listed");
  };
  const auto contains = [](const std::string& text, const char* phrase) {
    return text.find(phrase) != std::string::npos;
  };
  EXPECT_EQ("served", answer(GameStateAfterTheSetup(), true, baseRaces_));
  // What the game holds when the plugin made nothing.
  GameDump noVariants = GameStateAfterTheSetup();
  noVariants[0x00000A01].variants.clear();
  EXPECT_PRED2(contains, answer(noVariants, false, baseRaces_), "the setup does not run");
  EXPECT_PRED2(contains, answer(noVariants, true, {}), "the base-race map is empty");

  GameDump oneVariant = GameStateAfterTheSetup();
  oneVariant[0x00000A01].variants.pop_back();
  EXPECT_PRED2(contains, answer(oneVariant, true, baseRaces_), "could not make or hold all");

  GameDump withoutTheRace = GameStateAfterTheSetup();
  withoutTheRace[0x00000A01].variants[1].additionalRaces.clear();
  EXPECT_PRED2(contains, answer(withoutTheRace, true, baseRaces_), "do not carry it although an addon serves");

  contents_.armorAddons[0x00000B01].primaryRace = kSmallRace;  // playable, but no base race
  EXPECT_PRED2(contains, answer(withoutTheRace, true, baseRaces_), "no eligible addon of the armor serves a base race");
  contents_.armorAddons[0x00000B01].primaryRace = kHuman;

  contents_.races[kSmallRace].keywords.clear();
  EXPECT_PRED2(contains, answer(withoutTheRace, true, baseRaces_), "none of its keywords is in the base-race map");

  // A later block of the same name that no longer lists the race.
  contents_.files[1].header->description += " [##Small|small\\m|small\\f|Base|Base|##]";
  EXPECT_PRED2(contains, answer(withoutTheRace, true, baseRaces_), "no group lists it any more");
}

// The DOM headless Chromium builds from the page opened at an anchor, with its script run; empty
// when there is no such browser here.
std::string BrowsedPage(const fs::path& page, const std::string& anchor) {
  std::string dom;
  for (const char* browser : {"chromium-headless-shell", "chromium"}) {
    const std::string command = std::string("command -v ") + browser + " >/dev/null && " + browser +
                                " --no-sandbox --headless --disable-gpu --dump-dom 'file://" +
                                fs::absolute(page).string() + "#" + anchor + "' 2>/dev/null";
    FILE* output = popen(command.c_str(), "r");
    if (output == nullptr) continue;
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, output)) > 0;) dom.append(buffer, n);
    pclose(output);
    if (!dom.empty()) break;
  }
  return dom;
}

// The opening tag of a race's or an armor's section and its text up to the next such section.
std::pair<std::string, std::string> Section(const std::string& dom, const std::string& id) {
  const std::size_t idAt = dom.find("id=\"" + id + "\"");
  if (idAt == std::string::npos) return {};
  const std::size_t start = dom.rfind("<details", idAt);
  const std::size_t tagEnd = dom.find('>', idAt);
  std::size_t end = dom.size();
  for (const char* next : {"<details class=\"race-entry\"", "<details class=\"armor-entry\""})
    end = std::min(end, dom.find(next, tagEnd));
  return {dom.substr(start, tagEnd - start), dom.substr(tagEnd, end - tagEnd)};
}

// The whole report on the game after the setup, as the preview program makes it.
Report ReportAfterTheSetup(const LoadOrderContents& contents) {
  GameRun run;
  run.pluginLoaded = true;
  run.dump = GameStateAfterTheSetup();
  return ExplainGameFolder(
      contents, {}, run,
      ReportSources{"game", "game", "plugin", {}, {.source = "made in code"}, {.source = "none"}, {}, {}});
}

// A mod author's two clicks: the race's section opens at its link and names the armor that lacks
// a variant and why; the armor's section opens at the link and names its addon's rule.
TEST_F(PreviewVariants, ThePageLeadsFromTheRaceToTheArmorsAnswer) {
  const Report report = ReportAfterTheSetup(contents_);
  const fs::path page = root_ / "preview.html";
  {
    std::ofstream out(page);
    WriteReportHtml(out, report);
  }
  const std::string atRace = BrowsedPage(page, "race-01000D01");
  if (atRace.empty()) GTEST_SKIP() << "no headless Chromium here";
  const auto [raceTag, raceText] = Section(atRace, "race-01000D01");
  EXPECT_NE(std::string::npos, raceTag.find(" open")) << raceTag;
  EXPECT_NE(std::string::npos, raceText.find("href=\"#armor-00000A02\"")) << raceText;
  EXPECT_NE(std::string::npos, raceText.find("no addon of the armor is eligible")) << raceText;

  const auto [armorTag, armorText] = Section(BrowsedPage(page, "armor-00000A02"), "armor-00000A02");
  EXPECT_NE(std::string::npos, armorTag.find(" open")) << armorTag;
  EXPECT_NE(std::string::npos, armorText.find("is not playable")) << armorText;
}

// Above the page's limit the armors keep their outcome and addons, and the variants' details are
// left to the text, which keeps every one.
TEST_F(PreviewVariants, APageAboveItsLimitLeavesTheVariantsDetailsToTheText) {
  const Report report = ReportAfterTheSetup(contents_);
  ASSERT_FALSE(report.armors.empty());
  std::ostringstream full, limited;
  WriteReportPage(*TextPage(full), report);
  WriteReportPage(*TextPage(limited), report, 0);
  EXPECT_NE(std::string::npos, full.str().find("keys tried"));
  EXPECT_EQ(std::string::npos, limited.str().find("keys tried")) << limited.str();
  EXPECT_NE(std::string::npos, limited.str().find("more than this page shows (0)")) << limited.str();
  EXPECT_NE(std::string::npos, limited.str().find("is not playable")) << limited.str();
}

// The verdict and the exit code a script reads say the same thing, the gravest first.
TEST(PreviewVerdict, TheExitCodeFollowsTheGravestFinding) {
  struct Case {
    const char* what;
    bool loaded, diagnostic, setupRuns;
    std::size_t variants;
    bool problem, assumption;
    int exitCode;
    const char* summaryStart;
  };
  const Case cases[] = {
      {"clean", true, false, true, 6, false, false, kExitClean, "The plugin runs: 6 variants"},
      {"a problem", true, false, true, 6, true, false, kExitProblems, "The plugin runs: 6 variants"},
      {"no list: an assumption", true, false, true, 6, false, true, kExitProblems, "The plugin runs"},
      {"no variant", true, false, true, 0, false, false, kExitMakesNothing, "The plugin runs but makes no variant"},
      {"no setup", true, false, false, 0, true, false, kExitMakesNothing, "The plugin makes nothing on this setup"},
      {"upset game", true, true, false, 0, true, false, kExitGameUpset, "The plugin upset the simulated game"},
      {"not loaded", false, false, true, 6, true, false, kExitGameUpset, "The plugin did not load"},
  };
  for (const Case& c : cases) {
    Report report;
    report.game.pluginLoaded = c.loaded;
    if (c.diagnostic) report.game.diagnostics.push_back("a problem call");
    report.companions.setupRuns = c.setupRuns;
    report.companions.files.push_back({"race companion", "RMFRace.esp", true, std::nullopt, std::nullopt});
    report.totals.variants = c.variants;
    report.totals.groups = c.variants == 0 ? 0 : 6;
    if (c.problem) report.problems.push_back("first problem");
    if (c.assumption) report.loadOrder.assumption = "no plugin list found";
    const Verdict verdict = VerdictOf(report);
    EXPECT_EQ(c.exitCode, verdict.exitCode) << c.what;
    EXPECT_EQ(0u, verdict.summary.rfind(c.summaryStart, 0)) << c.what << ": " << verdict.summary;
    EXPECT_EQ(c.loaded && c.setupRuns, verdict.pluginRuns) << c.what;
    if (c.assumption)
      EXPECT_EQ("no plugin list found", verdict.firstFix.value_or("")) << c.what;
    else if (c.problem)
      EXPECT_EQ("first problem", verdict.firstFix.value_or("")) << c.what;
  }
}

// A required companion listed but unloadable (it contributed no record) is not found: the setup
// does not run, and the reader's reason is given.
TEST(PreviewVerdict, AnUnloadableCompanionIsNotFound) {
  LoadOrderContents contents;
  for (const std::string& name :
       {std::string("Skyrim.esm"), DescrambleLiteral(lit::kKeywordCompanion), DescrambleLiteral(lit::kRaceCompanion)})
    contents.files.push_back(LoadOrderFile{name, ModFileHeader{}, true});
  contents.files[2].contributed = false;
  contents.problems.push_back(ModFileProblem{contents.files[2].name, 0, "needs master 'Gone.esm'"});
  const CompanionsSection companions = DescribeCompanions(contents);
  EXPECT_FALSE(companions.setupRuns);
  const CompanionFile& race = companions.files[2];
  EXPECT_FALSE(race.position.has_value());
  EXPECT_NE(std::string::npos, race.cannotLoad.value_or("").find("needs master 'Gone.esm'")) << *race.cannotLoad;
  EXPECT_NE(std::string::npos, NotLoadedText(race).find("cannot load")) << NotLoadedText(race);
}

}  // namespace
}  // namespace rmf::preview
