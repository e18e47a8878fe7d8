// The whole report on a game folder: what the run of the plugin in the simulated game left, and
// the preview's explanation of it, made by the plugin's own parser, asset scans, model path
// resolution and rule for a variant's races over the same folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "mod_files/game_folder.h"
#include "mod_files/load_order_reader.h"
#include "preview/game_dump.h"
#include "preview/report.h"

namespace rmf::preview {

// The memory of the simulated game that the setup took, as the game counted it.
struct GameMemory {
  std::size_t addonFormBytes = 0;                       // the size of the simulated game's armor addon object
  std::size_t heapAllocations = 0, heapLiveBlocks = 0;  // the plugin's calls of the game heap
};

// One run of the real plugin in the simulated game, up to the main menu.
struct GameRun {
  bool pluginLoaded = false;
  std::string pluginError;
  double setupMilliseconds = 0;  // the opening of the watched menu, which runs the whole setup
  GameDump dump;                 // the game state afterwards
  std::vector<std::string> diagnostics;
  GameMemory memory;
};

// What the reader made of the game folder before the run, and what was previewed.
struct ReportSources {
  std::filesystem::path gameFolder;  // where the files read are looked at again
  std::string shownGameFolder;       // the game folder and the plugin DLL, as the report names them
  std::string shownPlugin;
  std::optional<std::string> pluginVersion;
  mod_files::LoadOrderChoice loadOrder;
  mod_files::ArchiveListChoice archiveList;
  mod_files::DataFolderListing data;              // the game folder's Data
  std::vector<std::filesystem::path> setupFiles;  // the plugin lists and INI files the game could read
};

// Run in the game folder (its Data folder is read again). `contents` is the chosen load order as
// read; `archivePaths` are the archives the plugin reads, in its order. The problems are those of
// the choices and of the reading, and each archive that cannot be read.
Report ExplainGameFolder(const mod_files::LoadOrderContents& contents, const std::vector<std::string>& archivePaths,
                         const GameRun& run, const ReportSources& sources);

}  // namespace rmf::preview
