// The files a preview depends on, with their size and modification stamp: a watch previews again
// when one of them changes, and a later report names the files that changed since.
#pragma once

#include <filesystem>
#include <vector>

#include "preview/report.h"

namespace rmf::preview {

// The plugin lists and INI files the game could read (`setupFiles`, each stamped whether it is there
// or not, so that one appearing counts as a change), every file at the top of the game folder's
// Data (its mod files and archives) and every file below the mesh folder of each group folder, in
// path order. Paths below the game folder are given relative to it. Nothing unreadable throws: a
// folder that cannot be listed adds nothing.
std::vector<InputFile> StampFilesRead(const std::filesystem::path& gameFolder,
                                      const std::vector<std::filesystem::path>& setupFiles,
                                      const std::vector<GroupDefinition>& groups);

}  // namespace rmf::preview
