#include "preview_program/preview_game.h"

#include <windows.h>

#include <chrono>
#include <set>

#include "host/literals.h"
#include "mod_files/form_ids.h"
#include "mod_files/utf8.h"
#include "preview/report_values.h"
#include "preview_program/game_dump_reading.h"
#include "sim/game.h"
#include "sim/game_heap.h"
#include "sim/layouts.h"

namespace rmf::preview_program {

using preview::FormIdValue;
using sim::scenario::Json;
namespace {

std::string HexBytes(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0xF];
  }
  return text;
}

template <class RecordT>
bool Loaded(const RecordT& record) {
  return !mod_files::IsDeleted(record.id);
}

// Which forms the game will hold, by kind, so references can be checked before the game is built.
struct KnownForms {
  std::set<std::uint32_t> all;
  std::set<std::uint32_t> keywords, races, addons;
};

template <class RecordT>
void Collect(const mod_files::FormTable<RecordT>& table, std::set<std::uint32_t>& kind, std::set<std::uint32_t>& all) {
  for (const auto& [formId, record] : table) {
    // A form ID defined as two kinds (an override of another type) becomes the first kind only.
    if (Loaded(record) && all.insert(formId).second) kind.insert(formId);
  }
}

Json References(const std::vector<std::uint32_t>& ids, const std::set<std::uint32_t>& kind) {
  Json references = Json::array();
  for (const std::uint32_t id : ids) {
    if (kind.count(id) != 0) references.push_back(FormIdValue(id));
  }
  return references;
}

Json LoadOrderOf(const mod_files::LoadOrderContents& contents) {
  Json mods = Json::array();
  // The game loads no more files than a load index can number (the reader reports the others).
  for (std::size_t i = 0; i < contents.files.size() && i < mod_files::kMaxLoadOrderPositions; ++i) {
    const mod_files::LoadOrderFile& file = contents.files[i];
    Json mod{{"file", file.name}, {"loadIndex", i}};
    // The game cannot load a damaged file or one whose masters are missing: the plugin reads nothing of it.
    if (file.header && file.contributed) mod["descriptionHex"] = HexBytes(file.header->description);
    mods.push_back(std::move(mod));
  }
  return mods;
}

}  // namespace

Json ScenarioFromLoadOrder(const mod_files::LoadOrderContents& contents,
                           const std::optional<std::string>& archiveList) {
  KnownForms known;
  std::set<std::uint32_t> lists, armors;
  Collect(contents.keywords, known.keywords, known.all);
  Collect(contents.races, known.races, known.all);
  Collect(contents.formLists, lists, known.all);
  Collect(contents.armorAddons, known.addons, known.all);
  Collect(contents.armors, armors, known.all);

  Json scenario{{"description", "built by the preview from a game folder"},
                // Tens of thousands of forms: the page heap's two mappings per object would not fit.
                {"pageHeap", false},
                {"loadOrder", LoadOrderOf(contents)}};
  Json keywords = Json::array();
  for (const std::uint32_t id : known.keywords) keywords.push_back(FormIdValue(id));
  Json races = Json::array();
  for (const std::uint32_t id : known.races) {
    const mod_files::RaceRecord& race = contents.races.at(id);
    races.push_back(
        Json{{"id", FormIdValue(id)}, {"flags", race.flags}, {"keywords", References(race.keywords, known.keywords)}});
  }
  Json plainForms = Json::array();
  Json formLists = Json::array();
  for (const std::uint32_t id : lists) {
    Json entries = Json::array();
    for (const std::uint32_t entry : contents.formLists.at(id).entries) {
      if (entry == 0) continue;
      // Entries of kinds the preview does not read still occupy their slot, as plain forms.
      if (known.all.insert(entry).second) plainForms.push_back(FormIdValue(entry));
      entries.push_back(FormIdValue(entry));
    }
    formLists.push_back(Json{{"id", FormIdValue(id)}, {"entries", std::move(entries)}});
  }
  Json addons = Json::array();
  for (const std::uint32_t id : known.addons) {
    const mod_files::ArmorAddonRecord& addon = contents.armorAddons.at(id);
    Json models = Json::array();
    for (const std::string& model : addon.models) models.push_back(model);
    const bool primaryKnown = known.races.count(addon.primaryRace) != 0;
    addons.push_back(Json{{"id", FormIdValue(id)},
                          {"primaryRace", primaryKnown ? Json(FormIdValue(addon.primaryRace)) : Json()},
                          {"additionalRaces", References(addon.additionalRaces, known.races)},
                          {"models", std::move(models)},
                          {"paired", Json::array({addon.pairedModel[kMale], addon.pairedModel[kFemale]})},
                          {"byte28", addon.priorities[kMale]},
                          {"byte29", addon.priorities[kFemale]}});
  }
  Json armorForms = Json::array();
  for (const std::uint32_t id : armors) {
    armorForms.push_back(
        Json{{"id", FormIdValue(id)}, {"addons", References(contents.armors.at(id).addons, known.addons)}});
  }
  scenario["forms"] = std::move(plainForms);
  scenario["keywords"] = std::move(keywords);
  scenario["races"] = std::move(races);
  scenario["lists"] = std::move(formLists);
  scenario["addons"] = std::move(addons);
  scenario["armors"] = std::move(armorForms);
  scenario["settings"] = Json::array();
  if (archiveList) scenario["settings"].push_back(Json{{"collection", "first"}, {"value", *archiveList}});
  return scenario;
}

preview::GameRun RunPluginInGame(const Json& scenario, const std::filesystem::path& gameFolder,
                                 const std::filesystem::path& pluginPath) {
  using namespace sim;
  using namespace sim::scenario;
  SetPageHeap(scenario.value("pageHeap", false));
  Reset();
  BuildGame(scenario);
  // The game runs in its own folder: the plugin finds Data and its archives there. Entered by its
  // UTF-16 path, so a folder whose name the code page cannot hold works too.
  if (!SetCurrentDirectoryW(gameFolder.c_str()))
    throw ScenarioError("cannot enter the game folder " + mod_files::PathText(gameFolder));

  preview::GameRun run;
  PlayLog log;
  log.plugin = LoadPluginCopy(pluginPath, &run.pluginError);
  run.pluginLoaded = log.plugin.has_value();
  RecordArmorsBefore(log);
  PlaySteps(Json::array({Json{{"do", "query"}}, Json{{"do", "load"}}}), log);
  const auto start = std::chrono::steady_clock::now();
  PlaySteps(Json::array({Json{{"do", "menu"}, {"name", DescrambleLiteral(lit::kWatchedMenu)}, {"opening", true}}}),
            log);
  run.setupMilliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  run.dump = ReadGameState();
  run.diagnostics = Diagnostics();
  const HeapStats heap = GetHeapStats();
  run.memory = preview::GameMemory{sizeof(ArmorAddonForm), heap.allocations, heap.liveBlocks};
  return run;
}

}  // namespace rmf::preview_program
