// The simulated game built from what was read in a game folder, and one run of the real plugin in
// it, as the game would run it up to the main menu.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "mod_files/load_order_reader.h"
#include "preview/explain_report.h"
#include "scenario/scenario.h"

namespace rmf::preview_program {

// A scenario (docs/scenario-format.md) holding the load order with each file's description bytes,
// the keywords, races, form lists, armors and armor addons that the load order defines, and the
// archive-list setting. A reference to a form the preview does not read is kept as a plain form
// where the game would keep it (list entries) and dropped where it needs a form of one kind.
sim::scenario::Json ScenarioFromLoadOrder(const mod_files::LoadOrderContents& contents,
                                          const std::optional<std::string>& archiveList);

// Builds the game, enters `gameFolder` (read there, nothing written), loads a fresh copy of the
// plugin at `pluginPath`, queries and loads it and opens the watched menu. Throws
// sim::scenario::ScenarioError when the game cannot be built or the folder entered.
preview::GameRun RunPluginInGame(const sim::scenario::Json& scenario, const std::filesystem::path& gameFolder,
                                 const std::filesystem::path& pluginPath);

}  // namespace rmf::preview_program
