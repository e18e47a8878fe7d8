// The scenario runner: a scenario's JSON lands at the game's offsets, the data folder holds what
// the scenario says, steps reach the plugin, and the expectation match is strict where it must be.
#include <fstream>
#include <iterator>
#include <sstream>

#include <windows.h>

#include "archive_writer/archive_writer.h"
#include "scenario/scenario.h"
#include "sim/checks/checked_call.h"
#include "sim/game_array.h"
#include "tests/wine/game_test.h"

namespace rmf::test {
namespace {

using namespace rmf::sim;
using namespace rmf::sim::scenario;

using ScenarioTest = GameTest;

// Builds one game that sets nearly every kind of field, then reads it back through the typed
// structs. Forms are found by number, so the JSON id "0x00000100" is looked up as 0x100.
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
  // Three entries give a count of 2, because the nullRecord entry goes into the linked list but
  // not the array. The assertion stops the test before mods[1] is read from a shorter array.
  ASSERT_EQ(handler->modCount, 2u);
  // The file sits at array position 1, so reading 9 shows that an explicit loadIndex overrides the
  // position.
  EXPECT_EQ(handler->mods[1]->loadIndex, 9);
  EXPECT_STREQ(handler->mods[1]->description, "d");
  // The first node is embedded in the handler, so the third entry is two steps on. The node exists
  // but its record is null, a case that list walkers have to expect.
  EXPECT_EQ(handler->firstMod.next->next->record, nullptr);

  auto* race = static_cast<RaceForm*>(FindFormById(0x100));
  ASSERT_EQ(race->keywords.count, 1u);
  EXPECT_EQ(race->keywords.keywords[0], FindFormById(0x01000001));
  EXPECT_EQ(race->head.flags, 0u);
  // The component text spells 24 bytes, 0x01 to 0x18, so index 23 is the last one and a copy cut
  // short would show here.
  EXPECT_EQ(race->spellList.data->payload[23], 0x18);
  // Fourteen bytes are given, so index 13 is again the last.
  EXPECT_EQ(race->bytes80[13], 0x93);
  // The keys under "words" are hex offsets, while a value may be a plain number (164 is 0xA4) or a
  // hex string.
  EXPECT_EQ(race->wordA4, 164u);
  EXPECT_EQ(race->wordDC, 0xDCu);

  auto* addon = static_cast<ArmorAddonForm*>(FindFormById(0xA01));
  EXPECT_EQ(addon->primaryRace, race);
  EXPECT_EQ(GameArrayElements(addon->additionalRaces), std::vector<void*>{race});
  EXPECT_EQ(ModelPath(addon->models[0]), "m0");
  // A null model reads back as an empty path and still takes up its slot, which leaves "f1" at
  // index 3.
  EXPECT_EQ(ModelPath(addon->models[2]), "");
  // The two word lists share no value, so a swapped list or a wrong index shows: index 3 of 1, 2,
  // 3, 4 is 4, and index 1 of 5, 6, 7, 8 is 6.
  EXPECT_EQ(addon->models[3].word14, 4u);
  EXPECT_EQ(addon->models[1].word18, 6u);
  EXPECT_EQ(addon->pairedModel[0], 1);
  EXPECT_EQ(addon->pairedModel[1], 0);
  EXPECT_EQ(addon->byte28 + addon->byte29, 81);
  // The five words are compared as one total, 452, so a failure here does not tell which of them
  // is off.
  EXPECT_EQ(addon->word1C + addon->word20 + addon->word24 + addon->wordA4 + addon->wordC0, 28u + 32 + 36 + 164 + 192);

  ASSERT_EQ(handler->armors.count, 1u);
  EXPECT_EQ(static_cast<ArmorForm*>(handler->armors.slots[0])->addons.slots[0], addon);
  auto* list = static_cast<ListForm*>(FindFormById(0xD01));
  EXPECT_EQ(list->entries.count, 2u);
  // The second array is reached through a pointer, unlike entries, which lies inside the form; it
  // has to be checked before its count is read.
  ASSERT_NE(list->second, nullptr);
  EXPECT_EQ(list->second->count, 1u);
  auto* collected = static_cast<ListReferrerForm*>(FindFormById(0xC01));
  // The collected form takes slot 0 although the scenario also has a plain form under "forms", so
  // that one does not come ahead of it in this array.
  EXPECT_EQ(handler->forms.slots[0], collected);
  EXPECT_EQ(collected->kind, 5u);
  EXPECT_EQ(collected->list, list);
  // The form refers to itself, so its id must already resolve while its own references are being
  // filled in.
  EXPECT_EQ(collected->references.slots[0], collected);
  // With "console" set to false the fixed cell holds a null pointer.
  EXPECT_EQ(*reinterpret_cast<void**>(addr::kConsoleCell), nullptr);
}

// What the usual shape of a game cannot show: files the list holds but the array does not (and
// the other way round), descriptions that are not UTF-8, forms only other forms reach, arrays with
// room to spare or none.
TEST_F(ScenarioTest, BuildGameShapesTheGameBeyondItsUsualShape) {
  BuildGame(Json::parse(R"({
    "loadOrder": [{"file": "A.esm"}, {"file": "Inactive.esp", "inArray": false},
                  {"file": "B.esp", "inList": false, "descriptionHex": "93 41 92"}, {"file": "C.esp", "descriptionBase64": "6Q=="}],
    "races": [{"id": "0x00000100"}],
    "forms": ["0x00000F01"],
    "lists": [{"id": "0x00000D01", "entries": ["0x00000F01"], "capacity": 3}],
    "addons": [{"id": "0x00000A01", "additionalRaces": ["0x00000100"], "additionalRacesCapacity": 1}],
    "armors": [{"id": "0x00000B01", "addons": ["0x00000A01"], "addonsCapacity": 1}],
    "collected": [{"id": "0x00000C01", "references": ["0x00000C02"]}, {"id": "0x00000C02", "inFormArray": false}]
  })"));
  DataHandler* handler = CurrentDataHandler();
  std::vector<std::string> list;
  // Starts at the embedded node and ends at a null next. The record is read unchecked because this
  // scenario has no nullRecord entry.
  for (const ModNode* node = &handler->firstMod; node != nullptr; node = node->next)
    list.push_back(node->record->fileName);
  EXPECT_EQ(list, (std::vector<std::string>{"A.esm", "Inactive.esp", "C.esp"}));
  ASSERT_EQ(handler->modCount, 3u);
  EXPECT_STREQ(handler->mods[1]->fileName, "B.esp");
  // B.esp is third in the load order but has index 1: without an explicit loadIndex the number is
  // the position in the array, and Inactive.esp takes none.
  EXPECT_EQ(handler->mods[1]->loadIndex, 1);
  EXPECT_EQ(handler->firstMod.next->record->loadIndex, 0xFF) << "a file outside the array is not loaded";
  // The literal is split because a hex escape swallows every hex digit after it: the A would
  // otherwise become part of \x93.
  EXPECT_STREQ(handler->mods[1]->description,
               "\x93"
               "A\x92");
  // The base64 text 6Q== decodes to one byte: 6 is 58 and Q is 16, so 58 * 4 + 16 / 16 = 233,
  // which is 0xE9.
  EXPECT_STREQ(handler->mods[2]->description, "\xE9");

  auto* outside = static_cast<ListReferrerForm*>(FindFormById(0xC02));
  // The form with inFormArray false is missing from the handler's array, yet FindFormById still
  // finds it.
  EXPECT_EQ(GameArrayElements(handler->forms), std::vector<void*>{FindFormById(0xC01)});
  // C01 names C02 ahead of C02's own entry, so a reference may point forward in the scenario.
  EXPECT_EQ(static_cast<ListReferrerForm*>(FindFormById(0xC01))->references.slots[0], outside);

  // Each array lies in a block of exactly its capacity, so the page heap faults right past it.
  const HostArray* arrays[] = {&static_cast<ListForm*>(FindFormById(0xD01))->entries,
                               &static_cast<ArmorAddonForm*>(FindFormById(0xA01))->additionalRaces,
                               &static_cast<ArmorForm*>(FindFormById(0xB01))->addons};
  // Runs parallel to the arrays above: the list asks for room for three, the other two for exactly
  // the one element they hold.
  const std::uint32_t capacities[] = {3, 1, 1};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(arrays[i]->count, 1u);
    EXPECT_EQ(arrays[i]->capacity, capacities[i]);
    EXPECT_EQ(LiveBlockSize(arrays[i]->slots), capacities[i] * sizeof(void*));
  }

  // The refusals are, in order: two entries in a capacity of one, a file that is in neither the
  // list nor the array, and a description given in two forms at once.
  for (const char* bad : {R"({"lists": [{"id": 1, "entries": [1, 1], "capacity": 1}]})",
                          R"({"loadOrder": [{"file": "A.esm", "inList": false, "inArray": false}]})",
                          R"({"loadOrder": [{"file": "A.esm", "description": "a", "descriptionHex": "41"}]})"}) {
    // A game is already standing from above, and a refused scenario may stop halfway, so each case
    // begins from a reset one.
    Reset();
    EXPECT_THROW(BuildGame(Json::parse(bad)), ScenarioError) << bad;
  }
}

TEST_F(ScenarioTest, StepsMakeTheGamesOwnChangesAfterTheStart) {
  // F01 is in the list twice so that the occurrence matters, and C02 starts outside the form array
  // so that there is something to add.
  BuildGame(Json::parse(R"({
    "forms": ["0x00000F01", "0x00000F02"],
    "lists": [{"id": "0x00000D01", "entries": ["0x00000F01", "0x00000F02", "0x00000F01"]},
              {"id": "0x00000D02"}],
    "collected": [{"id": "0x00000C01", "list": "0x00000D01"}, {"id": "0x00000C02", "inFormArray": false}]
  })"));
  PlayLog log;
  // Occurrences count from 1. In F01, F02, F01 the second F01 is the last entry, so F01, F02
  // remains; taking the first one instead would leave F02, F01.
  PlaySteps(Json::parse(R"([
    {"do": "formArrayAdd", "form": "0x00000C02"},
    {"do": "collectedSetList", "form": "0x00000C02", "list": "0x00000D02"},
    {"do": "collectedSetList", "form": "0x00000C01", "list": null},
    {"do": "listRemove", "list": "0x00000D01", "entry": "0x00000F01", "occurrence": 2},
    {"do": "getIsRace", "nullSubject": true, "race": null}
  ])"),
            log);
  auto* first = static_cast<ListReferrerForm*>(FindFormById(0xC01));
  auto* second = static_cast<ListReferrerForm*>(FindFormById(0xC02));
  // The added form goes to the end, after the one that was there from the start.
  EXPECT_EQ(GameArrayElements(CurrentDataHandler()->forms), (std::vector<void*>{first, second}));
  EXPECT_EQ(second->list, FindFormById(0xD02));
  EXPECT_EQ(first->list, nullptr);
  EXPECT_EQ(GameArrayElements(static_cast<ListForm*>(FindFormById(0xD01))->entries),
            (std::vector<void*>{FindFormById(0xF01), FindFormById(0xF02)}));
  // The logged calls are turned into JSON and matched like a dump; an empty vector means no
  // mismatch. No plugin is loaded in this test, so the game's own function answers, with 0 for the
  // null subject.
  EXPECT_EQ(MatchExpectation(Json::parse(R"([{"nullSubject": true, "result": 0.0, "ranGameFunction": true}])"),
                             Json(log.getIsRace)),
            std::vector<std::string>{});
}

// Calls are numbered from 1. A number under "calls" decides that call alone, and the others follow
// "mode", or behave normally where no mode is given.
TEST_F(ScenarioTest, FactoryStepsMisbehaveOnTheNamedCallsOnly) {
  PlayLog log;
  PlaySteps(Json::parse(R"([{"do": "listFactory", "calls": {"2": "null", "3": "nonList"}},
                           {"do": "addonFactory", "mode": "null", "calls": {"2": "normal"}}])"),
            log);
  // The cell holds a pointer to the factory object, whose first word points to its function table.
  // Entry 1 is the creating function, called with the factory as this and no arguments. KindOf
  // turns a null result into nullopt.
  auto make = [](std::uintptr_t cell) {
    void* factory = *reinterpret_cast<void**>(cell);
    CheckedCall call = ThiscallCall((*static_cast<std::uintptr_t**>(factory))[1], factory, {});
    return KindOf(reinterpret_cast<void*>(CallChecked(call)));
  };
  using Kind = std::optional<ObjectKind>;
  // Elements of a braced list are evaluated from left to right, so these are calls 1 to 4 in that
  // order. Passing them as plain function arguments would lose that guarantee.
  const std::vector<Kind> lists = {make(addr::kListFactoryCell), make(addr::kListFactoryCell),
                                   make(addr::kListFactoryCell), make(addr::kListFactoryCell)};
  EXPECT_EQ(lists, (std::vector<Kind>{ObjectKind::List, std::nullopt, ObjectKind::Keyword, ObjectKind::List}));
  const std::vector<Kind> addons = {make(addr::kAddonFactoryCell), make(addr::kAddonFactoryCell),
                                    make(addr::kAddonFactoryCell)};
  // Here null is the rule and call 2 the exception, the reverse of the list factory above.
  EXPECT_EQ(addons, (std::vector<Kind>{std::nullopt, ObjectKind::Addon, std::nullopt}));
}

TEST_F(ScenarioTest, StepsRefuseWhatTheGameCouldNotDo) {
  BuildGame(Json::parse(R"({"forms": ["0x00000F01"], "lists": [{"id": "0x00000D01", "entries": ["0x00000F01"]}],
                            "collected": [{"id": "0x00000C01"}], "races": [{"id": "0x00000100"}]})"));
  // The first case is refused for its misspelt key: F01 is in the list once, so ignoring the key
  // would let the removal succeed. Others ask for an occurrence that is not there, number from 0,
  // add a form already in the array, or give a form of the wrong kind. One gives both a null
  // subject and a subject's race.
  for (const char* bad : {
           R"({"do": "listRemove", "list": "0x00000D01", "entry": "0x00000F01", "occurence": 2})",
           R"({"do": "listRemove", "list": "0x00000D01", "entry": "0x00000F01", "occurrence": 2})",
           R"({"do": "listRemove", "list": "0x00000D01", "entry": "0x00000F01", "occurrence": 0})",
           R"({"do": "formArrayAdd", "form": "0x00000C01"})",
           R"({"do": "formArrayAdd", "form": "0x00000D01"})",
           R"({"do": "collectedSetList", "form": "0x00000C01", "list": "0x00000F01"})",
           R"({"do": "getIsRace", "nullSubject": true, "subjectRace": "0x00000100"})",
           R"({"do": "heapFailNth", "n": [2, 0]})",
           R"({"do": "listFactory", "mode": "nonAddon"})",
           R"({"do": "addonFactory", "calls": {"0": "null"}})",
       }) {
    // Each step is played alone with a fresh log, so one refusal does not hide the next. The game
    // is built only once, so a case sees whatever the earlier ones left behind.
    PlayLog log;
    EXPECT_THROW(PlaySteps(Json::array({Json::parse(bad)}), log), ScenarioError) << bad;
  }
}

TEST_F(ScenarioTest, UnknownFormsAndStepsAreScenarioErrors) {
  EXPECT_THROW(BuildGame(Json::parse(R"({"armors": [{"id": 1, "addons": ["0x00000999"]}]})")), ScenarioError);
  PlayLog log;
  EXPECT_THROW(PlaySteps(Json::parse(R"([{"do": "jump"}])"), log), ScenarioError);
  // Unlike "jump", this step exists; it is refused because the log holds no plugin to load.
  EXPECT_THROW(PlaySteps(Json::parse(R"([{"do": "load"}])"), log), ScenarioError);
}

TEST_F(ScenarioTest, ModelPathsPicksTheModeAndTheDumpShowsAStaleTextAsItIs) {
  // The mode outlasts the game that chose it, so the one in force now is put back when the test
  // ends.
  const ScopedModelPathMode restore(GetModelPathMode());
  EXPECT_THROW(BuildGame(Json::parse(R"({"modelPaths": "share"})")), ScenarioError);
  BuildGame(Json::parse(R"({"modelPaths": "copy"})"));
  EXPECT_EQ(GetModelPathMode(), ModelPathMode::Copy);
  BuildGame(Json::parse(R"({"modelPaths": "keepPointer", "addons": [{"id": "0x00000A01"}]})"));
  EXPECT_EQ(GetModelPathMode(), ModelPathMode::KeepPointer);

  // A text its owner overwrote after handing it over: no valid UTF-8 left, the dump still comes out.
  auto* addon = static_cast<ArmorAddonForm*>(FindFormById(0xA01));
  char text[] = "m0.nif";
  // In KeepPointer mode the model keeps the address of this buffer, not its characters, so the
  // write below changes what the model shows.
  ModelSetPath(&addon->models[0], text);
  // The byte 0xF8 cannot occur in valid UTF-8, so the dump has to replace it to remain valid JSON
  // text.
  text[0] = '\xF8';
  std::ostringstream out;
  EXPECT_NO_THROW(WriteDump(PlayLog{}, out));
  // These three bytes are U+FFFD in UTF-8. The literal is split so that the 0 of the file name is
  // not read as part of the last escape.
  EXPECT_NE(out.str().find("\xEF\xBF\xBD"
                           "0.nif"),
            std::string::npos)
      << "U+FFFD where the bad byte was";
  EXPECT_EQ(Diagnostics().size(), 1u);
  // The one expected diagnostic is removed so that it does not outlive this test.
  ClearDiagnostics();
  // The buffer is on the stack and dies with this test; a literal lasts for the whole run, so the
  // model is not left with a dangling pointer.
  ModelSetPath(&addon->models[0], "m0.nif");
}

TEST(ScenarioValues, WordsAndRawBytesDecode) {
  EXPECT_EQ(ParseWord(Json("0x05001D8A"), "w"), 0x05001D8Au);
  EXPECT_EQ(ParseWord(Json(12), "w"), 12u);
  // G is no hex digit, so the whole text is refused instead of being read as 1 up to that point.
  EXPECT_THROW(ParseWord(Json("0x1G"), "w"), ScenarioError);
  // One more than 32 bits can hold; it must throw, not wrap round to 0.
  EXPECT_THROW(ParseWord(Json("0x100000000"), "w"), ScenarioError);
  // Spaces between bytes are skipped, and the closing zero is kept as data. An odd number of
  // digits, as in the next line, leaves half a byte and throws.
  EXPECT_EQ(DecodeHex("42 53 41 00"), (std::vector<std::uint8_t>{0x42, 0x53, 0x41, 0x00}));
  EXPECT_THROW(DecodeHex("425"), ScenarioError);
  // Eight characters stand for six bytes, and the two padding signs take away two, leaving four.
  EXPECT_EQ(DecodeBase64("QlNBAA=="), (std::vector<std::uint8_t>{0x42, 0x53, 0x41, 0x00}));
  EXPECT_EQ(DecodeBase64("TWFu"), (std::vector<std::uint8_t>{'M', 'a', 'n'}));
}

TEST(ScenarioExpect, MatchesPartiallyByKeyButWholeArrays) {
  const Json dump = Json::parse(R"({"a": {"b": [1, 2], "c": "x"}, "n": 1.0})");
  struct Case {
    const char* expected;
    std::size_t mismatches;
  };
  // Keys the expectation leaves out are ignored, and 1 equals 1.0. An array must agree in length
  // and in each element, but counts as one mismatch in these cases. A missing key is a mismatch
  // even when 0 is expected. The last case gives 2 because matching goes on after the first
  // difference.
  for (const Case& c :
       {Case{R"({"a": {"c": "x"}})", 0}, Case{R"({"n": 1})", 0}, Case{R"({"a": {"b": [1]}})", 1},
        Case{R"({"a": {"b": [1, 3]}})", 1}, Case{R"({"z": 0})", 1}, Case{R"({"a": {"c": "y"}, "n": 2})", 2}}) {
    EXPECT_EQ(MatchExpectation(Json::parse(c.expected), dump).size(), c.mismatches) << c.expected;
  }
}

// Binary mode keeps Windows from translating line ends, so bytes compare exactly. A file that
// cannot be opened gives an empty vector, not an error.
std::vector<char> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ScenarioDataFolder, WritesLooseFilesArchivesRawBytesAndLinksInsideData) {
  const std::string root = MakeScenarioDirectory();
  // Paths are relative to Data and may use forward slashes. The link's target is relative to Data
  // too, so "meshes" makes the link point back to a folder above itself.
  MaterialiseDataFolder(Json::parse(R"({
    "files": {"meshes/a/b.nif": "mesh"},
    "directories": ["Folder.bsa"],
    "archives": [{"name": "X.bsa", "version": 103, "folders": [{"name": "meshes\\a", "files": ["c.nif"]}]}],
    "rawFiles": [{"path": "Bad.bsa", "hex": "0102"}],
    "directoryLinks": [{"path": "meshes/a/up", "target": "meshes"}]
  })"),
                        root);
  EXPECT_EQ(ReadFile(root + "\\Data\\meshes\\a\\b.nif"), (std::vector<char>{'m', 'e', 's', 'h'}));
  // The expected bytes come from the same writer, so this checks how the JSON is turned into its
  // arguments and written out, not the archive format itself.
  const std::vector<std::uint8_t> archive = testsupport::WriteArchive({{"meshes\\a", {"c.nif"}}}, 103);
  const std::vector<char> written = ReadFile(root + "\\Data\\X.bsa");
  EXPECT_EQ(std::vector<std::uint8_t>(written.begin(), written.end()), archive);
  EXPECT_EQ(ReadFile(root + "\\Data\\Bad.bsa"), (std::vector<char>{1, 2}));
  EXPECT_NE(GetFileAttributesA((root + "\\Data\\Folder.bsa").c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
  // The link shows as Windows shows a link to a folder, and leads there; removing the directory
  // below does not walk through it (it loops).
  EXPECT_EQ(GetFileAttributesA((root + "\\Data\\meshes\\a\\up").c_str()),
            DWORD{FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT});
  // The link stands for meshes, so up\a\b.nif is the same file as meshes\a\b.nif.
  EXPECT_EQ(ReadFile(root + "\\Data\\meshes\\a\\up\\a\\b.nif"), (std::vector<char>{'m', 'e', 's', 'h'}));
  EXPECT_THROW(MaterialiseDataFolder(Json::parse(R"({"files": {"../escape.nif": ""}})"), root), ScenarioError);
  // The link itself would lie inside Data; it is refused for where it leads.
  EXPECT_THROW(MaterialiseDataFolder(Json::parse(R"({"directoryLinks": [{"path": "out", "target": "../.."}]})"), root),
               ScenarioError);

  // Beside Data, and still inside the scenario's directory.
  MaterialiseDataFolder(Json::parse(R"({"outsideFiles": {"outside/meshes/a.nif": "x"}})"), root);
  EXPECT_EQ(ReadFile(root + "\\outside\\meshes\\a.nif"), std::vector<char>{'x'});
  // These paths start at the scenario's directory, so one step up leaves it. The lower-case "data"
  // is refused as well, since Windows ignores case and the file would land in Data.
  for (const char* bad : {R"({"outsideFiles": {"../a.nif": ""}})", R"({"outsideFiles": {"data/a.nif": ""}})"})
    EXPECT_THROW(MaterialiseDataFolder(Json::parse(bad), root), ScenarioError) << bad;
  RemoveScenarioDirectory(root);
  // The whole tree has to be gone, the looping link included.
  EXPECT_EQ(GetFileAttributesA(root.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(ScenarioTest, StepsReachThePluginAndTheDumpNamesWhatTheGameSees) {
  // The stand-in plugin registers its sink in Load without looking: its game fills the cells first.
  // The scenario's choice outlasts the game; the run's own is put back after the test.
  const ScopedCellsFilled restored(GetCellsFilled());
  BuildGame(
      Json::parse(R"({"cellsFilled": "beforePluginLoads", "races": [{"id": "0x00000100"}, {"id": "0x00000200"}]})"));
  PlayLog log;
  // The plugin is loaded only after the game is built, as "beforePluginLoads" requires. The later
  // steps need it, hence the assertion that follows.
  log.plugin = LoadPluginCopy(BesideExecutable("rmf_fake_plugin.dll"));
  ASSERT_TRUE(log.plugin.has_value());
  // The load step comes before the menu step because the sink that receives the menu event is
  // registered in Load. The failing allocation is armed last, so the steps before it run
  // undisturbed.
  PlaySteps(Json::parse(R"([
    {"do": "query", "editor": 1}, {"do": "load"}, {"do": "menu", "name": "Main Menu"},
    {"do": "getIsRace", "subjectRace": "0x00000100", "race": "0x00000200", "report": true, "thread": "new"},
    {"do": "heapFailNth", "n": 1}
  ])"),
            log);
  const Json dump = DumpGame(log);
  // Only the keys named here are compared, but arrays must have the full length: one query, one
  // sink and four messages in this order. The two races differ, so the result is 0, and
  // ranGameFunction is false because the patched function jumps to the plugin.
  EXPECT_EQ(MatchExpectation(Json::parse(R"({
    "queries": [{"editor": 1, "accepted": false, "name": "FakePlugin", "callingForm": "kept"}],
    "info": {"infoVersion": 1, "name": "FakePlugin", "pluginVersion": 7},
    "startUp": {"cellsFilled": "beforePluginLoads", "listeners": [],
                "messages": [{"type": "PostLoad", "listeners": 0}, {"type": "PostPostLoad"}, {"type": "InputLoaded"},
                             {"type": "DataLoaded"}]},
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
  // Both ways of dumping must give the same text, with an indent of two and a final newline, so
  // taking a dump must not change what the next one shows.
  EXPECT_EQ(streamed.str(), dump.dump(2) + "\n");
  // The armed failure stays in force through both dumps and is lifted here, so that it does not
  // hit whatever allocates after this test.
  StopFailingAllocations();
}

}  // namespace
}  // namespace rmf::test
