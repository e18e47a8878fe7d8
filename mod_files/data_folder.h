// The mod files in a game's Data folder, each with the name the game knows it by. The game
// works with narrow file names in the system code page (Windows-1252 on Western systems), so a
// plugin whose name that code page cannot hold is one the game cannot load; every other file is
// opened by the path the directory listing gave, whatever its name.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mod_files/game_name.h"

namespace rmf::mod_files {

struct DataFile {
  GameName name;
  std::filesystem::path path;
  std::filesystem::file_time_type modified;
};

struct DataFolderListing {
  std::vector<DataFile> modFiles;  // .esm and .esp files, by name
  // Mod files whose names the game cannot hold, for people: UTF-8, control characters escaped.
  std::vector<std::string> unloadableNames;
};

// The regular files ending in ".esm" or ".esp" (any letter case) directly in `dataFolder`. A
// folder that cannot be listed gives none.
DataFolderListing ListModFiles(const std::filesystem::path& dataFolder);

// The file of that name, compared as Windows compares file names of the code page (letter case
// folded); null when Data holds none.
const DataFile* FindModFile(const DataFolderListing& listing, const GameName& name);

}  // namespace rmf::mod_files
