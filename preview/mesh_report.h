// The meshes the race groups' folders hold in the game folder, found by the plugin's own asset
// code (loose scan, archive list and reader, archive index) into the preview's copy of the asset
// index, and where each one lies: loose, or in which archive.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "preview/report.h"

namespace rmf::preview {

// Where each key of the preview's archive index lies: the archives that hold it, in reading order.
using ArchivesOfKey = std::unordered_map<std::string, std::vector<std::string>>;

// Run in the game folder, after ReadDirectives. `archivePaths` are the archives the plugin reads, in
// its order (ArchiveSearchOrder). Gives the archives read and each group's folder per sex with its
// meshes and the warnings about it (no mesh at all, meshes only under a longer folder name,
// directory links skipped); `problems` receives a message for each archive that could not be read,
// `archivesOfKey` where each archived key lies. The placeholder folder is named as such: it has no
// folder.
MeshesSection IndexMeshes(const std::vector<std::string>& archivePaths, std::vector<std::string>& problems,
                          ArchivesOfKey& archivesOfKey);

}  // namespace rmf::preview
