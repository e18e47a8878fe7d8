// A mod description of a megabyte whose directive blocks carry folders of 256 KiB, played through
// the game with the plugin DLL: the plugin's own heap stays within its documented bound
// (docs/benchmarks.md, "Memory") and the ordinary group beside them gets its meshes.
#include <random>
#include <string_view>

#include "scenario/scenario.h"
#include "tests/wine/temp_data_folder.h"
#include "tests/wine/game_test.h"

namespace rmf::test {
namespace {

using namespace rmf::sim;
using namespace rmf::sim::scenario;

constexpr std::size_t kFolderSize = 256 * 1024;

// Path-like text with many different bytes (each one a column of a dense automaton), no directive
// punctuation, no dot (so no parent component) and no leading separator (so it is scanned).
std::string HugeFolder(std::uint32_t seed) {
  static constexpr std::string_view kBytes =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 _-+=()!$%&'~;{}\\";
  std::mt19937 random(seed);
  std::string text(kFolderSize, ' ');
  for (char& c : text) c = kBytes[random() % kBytes.size()];
  text.front() = 'h';
  return text;
}

// Two blocks without "|" (each text is the group's name and both its folders) and one with two
// huge folders, beside an ordinary group: four folders of 256 KiB, a megabyte of description.
std::string MegabyteDescription() {
  return "Adds small races.\r\n[##Small|small\\m|small\\f|||2F9B,##]\r\n[##" + HugeFolder(1) + "##]\r\n[##" +
         HugeFolder(2) + "##]\r\n[##Huge|" + HugeFolder(3) + "|" + HugeFolder(4) + "|||##]";
}

using MemoryBoundTest = GameTest;

TEST_F(MemoryBoundTest, AMegabyteOfHugeFoldersKeepsThePluginHeapWithinItsBound) {
  const std::string description = MegabyteDescription();
  ASSERT_GE(description.size(), std::size_t{1} << 20);
  Json scenario = Json::parse(R"({
    "loadOrder": [{"file": "Skyrim.esm"}, {"file": "RMF_Race_Keywords.esm"}, {"file": "RMFRace.esp"},
                  {"file": "RMFAdd.esp"}],
    "keywords": ["0x01001D8A"],
    "races": [{"id": "0x00013741"}, {"id": "0x02002F9B", "flags": 0, "keywords": ["0x01001D8A"]}],
    "addons": [{"id": "0x00000A01", "primaryRace": "0x00013741", "models": ["armor\\cuirass_0.nif",
                "armor\\cuirass_f_0.nif", "armor\\cuirass_1.nif", "armor\\cuirass_f_1.nif"]}],
    "armors": [{"id": "0x00000B01", "addons": ["0x00000A01"]}]
  })");
  scenario["loadOrder"][2]["description"] = description;
  BuildGame(scenario);
  TempDataFolder data;
  data.AddFile("meshes/small/m/armor/cuirass_0.nif");
  data.AddArchive("RMFRace.bsa", {{"meshes\\small\\f\\armor", {"cuirass_f_1.nif", "cuirass_f_0.nif"}}});

  PlayLog log;
  std::string error;
  log.plugin = LoadPluginCopy(DefaultPluginPath(), &error);
  ASSERT_TRUE(log.plugin.has_value()) << error;
  ASSERT_TRUE(CountPluginHeap(log.plugin->module));
  PlaySteps(Json::parse(R"([{"do": "query"}, {"do": "load"}, {"do": "menu", "name": "Main Menu"}])"), log);
  const Json dump = DumpGame(log);

  // The variant of the ordinary group finds its loose and archived meshes; each huge group gets
  // its own variant, which falls back to the source's models.
  const Json& addons = dump["armors"]["0x00000B01"];
  EXPECT_EQ(addons.size(), 5u);
  bool smallFound = false;
  for (const Json& name : addons) {
    const Json& addon = dump["addons"][name.get<std::string>()];
    if (addon.value("additionalRaces", Json::array()) != Json::array({"0x02002F9B"})) continue;
    smallFound = true;
    EXPECT_EQ(addon["models"], Json::array({"small\\m\\armor\\cuirass_0.nif", "small\\f\\armor\\cuirass_f_0.nif",
                                            "armor\\cuirass_1.nif", "small\\f\\armor\\cuirass_f_1.nif"}));
  }
  EXPECT_TRUE(smallFound);

  // The plugin copies the description and keeps each group's name and folders: a few times the
  // description, never a table that grows with its folders' length times the bytes they use.
  const PluginHeapStats heap = GetPluginHeapStats();
  EXPECT_GE(heap.peakBytes, description.size()) << "the count missed the plugin's working copy";
  EXPECT_LE(heap.peakBytes, 8 * description.size());
}

}  // namespace
}  // namespace rmf::test
