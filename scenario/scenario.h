// The scenario runner: reads a JSON scenario (load order, forms, data folder, settings, steps),
// builds the game, loads a fresh copy of the plugin, plays the steps and dumps the game state.
// The format is documented in docs/scenario-format.md.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sim/plugin_loader.h"

namespace rmf::sim::scenario {

using Json = nlohmann::ordered_json;

// Thrown for a scenario that cannot be played as written.
struct ScenarioError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

Json ReadScenarioFile(const std::string& path);

// JSON text of a value. Bytes that are not UTF-8 (a game text read through a stale pointer shows
// them) become U+FFFD rather than failing the dump.
std::string JsonText(const Json& value, int indent = -1);

// Numbers may be written as JSON numbers or as hexadecimal strings ("0x05001D8A").
std::uint32_t ParseWord(const Json& value, const std::string& what);
// A form named by form ID, or by the name a created form gets ("new list #2"); null gives null.
void* ResolveForm(const Json& reference, const std::string& what);
std::vector<std::uint8_t> DecodeHex(const std::string& text);
std::vector<std::uint8_t> DecodeBase64(const std::string& text);

// Writes the scenario's "data" into <root>\Data.
void MaterialiseDataFolder(const Json& data, const std::string& root);
std::string MakeScenarioDirectory();
// Removes the scenario directories that runs which have ended left behind (never a live run's).
void RemoveLeftoverScenarioDirectories();
void RemoveScenarioDirectory(const std::string& root);

// Builds the load order, forms, settings and console of a fresh game.
void BuildGame(const Json& scenario);

struct PlayLog {
  std::optional<PluginModule> plugin;
  std::string pluginError;
  Json queries = Json::array();
  Json loads = Json::array();
  Json menuEvents = Json::array();
  Json getIsRace = Json::array();
  std::vector<std::pair<std::string, std::size_t>> addonsBefore;  // armor name, addon count
  bool callingFormBroken = false;
};

void PlaySteps(const Json& steps, PlayLog& log);
void RecordArmorsBefore(PlayLog& log);

Json DumpGame(const PlayLog& log);
// The same dump written as text (2-space indentation) without holding it whole in memory.
void WriteDump(const PlayLog& log, std::ostream& out);
std::string Report(const Json& dump, const PlayLog& log);

// Every key of `expected` must match `actual` (objects by key, arrays element by element, same
// length); returns the mismatches, one line each.
std::vector<std::string> MatchExpectation(const Json& expected, const Json& actual, const std::string& path = "");

}  // namespace rmf::sim::scenario
