// The scenario runner: a scenario's JSON lands at the game's offsets, the data folder holds what
// the scenario says, steps reach the plugin, and the expectation match is strict where it must be.
#include <fstream>
#include <iterator>
#include <sstream>

#include <windows.h>

#include "sim/game_array.h"
#include "sim/scenario.h"
#include "testsupport/archive_writer.h"
#include "tests/wine/game_test.h"

namespace rmf::testing {
namespace {

using namespace rmf::sim;
using namespace rmf::sim::scenario;

using ScenarioTest = GameTest;

// Each part of the scenario is read back through the game's structs, so a value written to the
// wrong offset shows up as a wrong field.
TEST_F(ScenarioTest, BuildGamePutsEveryFieldAtTheGamesOffsets) {
  BuildGame(Json::parse(R"({
    "loadOrder": [{"file": "A.esm"}, {"file": "B.esp", "description": "d", "loadIndex": 9}, {"nullRecord": true}],
    "keywords": ["0x01000001"],
    "forms": ["0x00000F01"],
    "races": [{"id": "0x00000100", "flags": 0, "keywords": ["0x01000001"],
               "component": "0102030405060708090A0B0C0D0E0F101112131415161718",
               "bytes80": "8081828384858687888990919293", "words": {"A4": 164, "DC": "0xDC"}}],
    "addons": [{"id": "0x00000A01", "primaryRace": "0x00000100", "additionalRaces": ["0x00000100"],
                "models": ["m0", "f0", null, "f1"], "modelWords14": [1, 2, 3, 4], "modelWords18": [5, 6, 7, 8],
                "paired": [1, 0], "byte28": 40, "byte29": 41, "word1C": 28, "word20": 32, "word24": 36,
                "wordA4": 164, "wordC0": 192}],
    "armors": [{"id": "0x00000B01", "addons": ["0x00000A01"]}],
    "lists": [{"id": "0x00000D01", "entries": ["0x00000F01", "0x00000100"], "second": ["0x00000F01"]}],
    "collected": [{"id": "0x00000C01", "kind": 5, "list": "0x00000D01", "references": ["0x00000C01"]}],
    "settings": [{"collection": "second", "value": "x.bsa"}],
    "console": false
  })"));
  DataHandler* handler = CurrentDataHandler();
  // The nullRecord entry is not counted, which leaves two of three. Stopping here keeps the next
  // lines from indexing past a shorter array.
  ASSERT_EQ(handler->modCount, 2u);
  // An explicit loadIndex is taken as given, though the file is at position 1.
  EXPECT_EQ(handler->mods[1]->loadIndex, 9);
  EXPECT_STREQ(handler->mods[1]->description, "d");
  // The entry without a record still has its node, the third in the list, counted from the one
  // embedded in the handler.
  EXPECT_EQ(handler->firstMod.next->next->record, nullptr);

  auto* race = static_cast<RaceForm*>(FindFormById(0x100));
  ASSERT_EQ(race->keywords.count, 1u);
  EXPECT_EQ(race->keywords.keywords[0], FindFormById(0x01000001));
  EXPECT_EQ(race->head.flags, 0u);
  // Index 23 is the last of the 24 bytes in the component text, so a short copy would be caught.
  EXPECT_EQ(race->component.payload[23], 0x18);
  EXPECT_EQ(race->bytes80[13], 0x93);
  // Word keys are hex offsets; the values may be numbers or hex strings, so 164 and "0xDC" are
  // both accepted.
  EXPECT_EQ(race->wordA4, 164u);
  EXPECT_EQ(race->wordDC, 0xDCu);

  auto* addon = static_cast<ArmorAddonForm*>(FindFormById(0xA01));
  EXPECT_EQ(addon->primaryRace, race);
  EXPECT_EQ(GameArrayElements(addon->additionalRaces), std::vector<void*>{race});
  EXPECT_EQ(ModelPath(addon->models[0]), "m0");
  // A null path reads as empty and does not move the models after it.
  EXPECT_EQ(ModelPath(addon->models[2]), "");
  // Taken from different lists at different indexes: the fourth of 1 to 4, then the second of 5 to
  // 8, so mixing up the lists gives a wrong number.
  EXPECT_EQ(addon->models[3].word14, 4u);
  EXPECT_EQ(addon->models[1].word18, 6u);
  EXPECT_EQ(addon->pairedMale, 1);
  EXPECT_EQ(addon->pairedFemale, 0);
  EXPECT_EQ(addon->byte28 + addon->byte29, 81);
  // All five words are checked through their sum, 452.
  EXPECT_EQ(addon->word1C + addon->word20 + addon->word24 + addon->wordA4 + addon->wordC0, 28u + 32 + 36 + 164 + 192);

  ASSERT_EQ(handler->armors.count, 1u);
  EXPECT_EQ(static_cast<ArmorForm*>(handler->armors.slots[0])->addons.slots[0], addon);
  auto* list = static_cast<ListForm*>(FindFormById(0xD01));
  EXPECT_EQ(list->entries.count, 2u);
  // This array is held by pointer and may be absent, so it is checked before use.
  ASSERT_NE(list->second, nullptr);
  EXPECT_EQ(list->second->count, 1u);
  auto* collected = static_cast<CollectedForm*>(FindFormById(0xC01));
  EXPECT_EQ(handler->forms.slots[0], collected);
  EXPECT_EQ(collected->kind, 5u);
  EXPECT_EQ(collected->list, list);
  // The form lists itself, which works only if ids resolve before the references are filled in.
  EXPECT_EQ(collected->references.slots[0], collected);
  EXPECT_EQ(*reinterpret_cast<void**>(addr::kConsoleCell), nullptr);
}

TEST_F(ScenarioTest, UnknownFormsAndStepsAreScenarioErrors) {
  EXPECT_THROW(BuildGame(Json::parse(R"({"armors": [{"id": 1, "addons": ["0x00000999"]}]})")), ScenarioError);
  PlayLog log;
  EXPECT_THROW(PlaySteps(Json::parse(R"([{"do": "jump"}])"), log), ScenarioError);
  // The step is known but needs log.plugin, which is unset here.
  EXPECT_THROW(PlaySteps(Json::parse(R"([{"do": "load"}])"), log), ScenarioError);
}

TEST_F(ScenarioTest, ModelPathsPicksTheModeAndTheDumpShowsAStaleTextAsItIs) {
  // BuildGame changes a mode that outlives the game, so the present one is restored at the end of
  // the test.
  const ScopedModelPathMode restore(GetModelPathMode());
  EXPECT_THROW(BuildGame(Json::parse(R"({"modelPaths": "share"})")), ScenarioError);
  BuildGame(Json::parse(R"({"modelPaths": "copy"})"));
  EXPECT_EQ(GetModelPathMode(), ModelPathMode::Copy);
  BuildGame(Json::parse(R"({"modelPaths": "keepPointer", "addons": [{"id": "0x00000A01"}]})"));
  EXPECT_EQ(GetModelPathMode(), ModelPathMode::KeepPointer);

  // A text its owner overwrote after handing it over: no valid UTF-8 left, the dump still comes out.
  auto* addon = static_cast<ArmorAddonForm*>(FindFormById(0xA01));
  char text[] = "m0.nif";
  // The model keeps the buffer's address in this mode; in Copy mode the change in the next line
  // would not reach the dump.
  ModelSetPath(&addon->models[0], text);
  text[0] = '\xF8';
  std::ostringstream out;
  EXPECT_NO_THROW(WriteDump(PlayLog{}, out));
  // The bad byte comes out as U+FFFD, three bytes in UTF-8. Without the split literal the 0 would
  // join the last hex escape.
  EXPECT_NE(out.str().find("\xEF\xBF\xBD"
                           "0.nif"),
            std::string::npos)
      << "U+FFFD where the bad byte was";
  EXPECT_EQ(Diagnostics().size(), 1u);
  ClearDiagnostics();
  // The buffer ends with this test, so the model is pointed at a literal, which lasts for the
  // whole run.
  ModelSetPath(&addon->models[0], "m0.nif");
}

TEST(ScenarioValues, WordsAndRawBytesDecode) {
  EXPECT_EQ(ParseWord(Json("0x05001D8A"), "w"), 0x05001D8Au);
  EXPECT_EQ(ParseWord(Json(12), "w"), 12u);
  // Both texts must be refused outright: the first has a character that is no hex digit, the
  // second is one above the largest 32-bit value.
  EXPECT_THROW(ParseWord(Json("0x1G"), "w"), ScenarioError);
  EXPECT_THROW(ParseWord(Json("0x100000000"), "w"), ScenarioError);
  EXPECT_EQ(DecodeHex("42 53 41 00"), (std::vector<std::uint8_t>{0x42, 0x53, 0x41, 0x00}));
  EXPECT_THROW(DecodeHex("425"), ScenarioError);
  // Two padding signs mean the last group holds a single byte: three bytes and one make four. The
  // next text has no padding and gives three.
  EXPECT_EQ(DecodeBase64("QlNBAA=="), (std::vector<std::uint8_t>{0x42, 0x53, 0x41, 0x00}));
  EXPECT_EQ(DecodeBase64("TWFu"), (std::vector<std::uint8_t>{'M', 'a', 'n'}));
}

TEST(ScenarioExpect, MatchesPartiallyByKeyButWholeArrays) {
  const Json dump = Json::parse(R"({"a": {"b": [1, 2], "c": "x"}, "n": 1.0})");
  struct Case {
    const char* expected;
    std::size_t mismatches;
  };
  // Extra keys in the dump do not count, while an array with a missing or different element does.
  // The last case expects 2, since both wrong values are reported and not just the first.
  for (const Case& c :
       {Case{R"({"a": {"c": "x"}})", 0}, Case{R"({"n": 1})", 0}, Case{R"({"a": {"b": [1]}})", 1},
        Case{R"({"a": {"b": [1, 3]}})", 1}, Case{R"({"z": 0})", 1}, Case{R"({"a": {"c": "y"}, "n": 2})", 2}}) {
    EXPECT_EQ(MatchExpectation(Json::parse(c.expected), dump).size(), c.mismatches) << c.expected;
  }
}

// Reads raw bytes without line-end translation; a missing file comes back empty, so comparing it
// with expected content fails.
std::vector<char> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ScenarioDataFolder, WritesLooseFilesArchivesRawBytesAndLinksInsideData) {
  const std::string root = MakeScenarioDirectory();
  // The link leads from meshes/a/up back to meshes, which makes a loop that the removal at the end
  // has to cope with.
  MaterialiseDataFolder(Json::parse(R"({
    "files": {"meshes/a/b.nif": "mesh"},
    "directories": ["Folder.bsa"],
    "archives": [{"name": "X.bsa", "version": 103, "folders": [{"name": "meshes\\a", "files": ["c.nif"]}]}],
    "rawFiles": [{"path": "Bad.bsa", "hex": "0102"}],
    "directoryLinks": [{"path": "meshes/a/up", "target": "meshes"}]
  })"),
                        root);
  EXPECT_EQ(ReadFile(root + "\\Data\\meshes\\a\\b.nif"), (std::vector<char>{'m', 'e', 's', 'h'}));
  // The same writer produces the expected bytes, so what is tested is the path from the JSON to
  // the file.
  const std::vector<std::uint8_t> archive = testsupport::WriteArchive({{"meshes\\a", {"c.nif"}}}, 103);
  const std::vector<char> written = ReadFile(root + "\\Data\\X.bsa");
  EXPECT_EQ(std::vector<std::uint8_t>(written.begin(), written.end()), archive);
  EXPECT_EQ(ReadFile(root + "\\Data\\Bad.bsa"), (std::vector<char>{1, 2}));
  EXPECT_NE(GetFileAttributesA((root + "\\Data\\Folder.bsa").c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
  // The link shows as Windows shows a link to a folder, and leads there; removing the directory
  // below does not walk through it (it loops).
  EXPECT_EQ(GetFileAttributesA((root + "\\Data\\meshes\\a\\up").c_str()),
            DWORD{FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT});
  // Following the link leads back to meshes, so this is the loose file written above, reached by a
  // second path.
  EXPECT_EQ(ReadFile(root + "\\Data\\meshes\\a\\up\\a\\b.nif"), (std::vector<char>{'m', 'e', 's', 'h'}));
  EXPECT_THROW(MaterialiseDataFolder(Json::parse(R"({"files": {"../escape.nif": ""}})"), root), ScenarioError);
  // Here the path stays inside Data but the target does not, and that alone is enough to refuse
  // the link.
  EXPECT_THROW(MaterialiseDataFolder(Json::parse(R"({"directoryLinks": [{"path": "out", "target": "../.."}]})"), root),
               ScenarioError);
  RemoveScenarioDirectory(root);
  EXPECT_EQ(GetFileAttributesA(root.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(ScenarioTest, StepsReachThePluginAndTheDumpNamesWhatTheGameSees) {
  BuildGame(Json::parse(R"({"races": [{"id": "0x00000100"}, {"id": "0x00000200"}]})"));
  PlayLog log;
  log.plugin = LoadPluginCopy(BesideExecutable("rmf_fake_plugin.dll"));
  ASSERT_TRUE(log.plugin.has_value());
  // Order matters: Load registers the sink before the menu event is sent, and the failing
  // allocation is armed only after the other steps have run.
  PlaySteps(Json::parse(R"([
    {"do": "query", "editor": 1}, {"do": "load"}, {"do": "menu", "name": "Main Menu"},
    {"do": "getIsRace", "subjectRace": "0x00000100", "race": "0x00000200", "report": true, "thread": "new"},
    {"do": "heapFailNth", "n": 1}
  ])"),
            log);
  const Json dump = DumpGame(log);
  // Named keys must match and arrays must have the same length, so exactly one query, one sink and
  // one console line are expected. The races differ, hence the 0, and it is the plugin that
  // answers, not the game's function.
  EXPECT_EQ(MatchExpectation(Json::parse(R"({
    "queries": [{"editor": 1, "accepted": false, "name": "FakePlugin", "callingForm": "kept"}],
    "info": {"infoVersion": 1, "name": "FakePlugin", "pluginVersion": 7},
    "sinks": [{"inPlugin": true}],
    "menuEvents": [{"results": [1]}],
    "getIsRacePatch": {"jumpsTo": "plugin", "protection": ["PAGE_EXECUTE_READ", "PAGE_EXECUTE_READ"]},
    "getIsRace": [{"result": 0.0, "returned": true, "ranGameFunction": false, "thread": "new"}],
    "console": ["GetIsRace >> 0.00"]
  })"),
                             dump),
            std::vector<std::string>{});
  EXPECT_FALSE(log.callingFormBroken);
  std::ostringstream streamed;
  WriteDump(log, streamed);
  // The streamed dump must equal the one taken before it, so dumping has to leave the state it
  // describes unchanged.
  EXPECT_EQ(streamed.str(), dump.dump(2) + "\n");
  // Lifts the allocation failure that was still armed during both dumps, before the test hands
  // over to what comes next.
  StopFailingAllocations();
}

}  // namespace
}  // namespace rmf::testing
