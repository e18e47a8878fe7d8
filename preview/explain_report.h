// The whole report on a game folder: what the run of the plugin in the simulated game left, and
// the preview's explanation of it, made by the plugin's own parser, asset scans, model path
// resolution and rule for a variant's races over the same folder.
#pragma once

#include <string>
#include <vector>

#include "mod_files/load_order_reader.h"
#include "preview/report_values.h"

namespace rmf::preview {

// One run of the real plugin in the simulated game, up to the main menu.
struct GameRun {
  bool pluginLoaded = false;
  std::string pluginError;
  double setupMilliseconds = 0;  // the opening of the watched menu, which runs the whole setup
  Json dump;                     // the game state afterwards (the scenario runner's dump)
  std::vector<std::string> diagnostics;
};

// Where the report's inputs came from, as the report names them.
struct ReportSources {
  std::string gameFolder;
  std::string plugin;
  Json loadOrder;    // each file with its place and why it is there
  Json archiveList;  // {"source", "value"}
};

// Run in the game folder (its Data folder is read again). `archivePaths` are the archives the
// plugin reads, in its order; `problems` those found so far, to which each archive that cannot be
// read is added. The report's parts follow docs/preview.md.
Json ExplainGameFolder(const mod_files::LoadOrderContents& contents, const std::vector<std::string>& archivePaths,
                       const GameRun& run, ReportSources sources, std::vector<std::string> problems);

}  // namespace rmf::preview
