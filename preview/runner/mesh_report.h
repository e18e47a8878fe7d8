// The meshes the race groups' folders hold in the game folder, found by the plugin's own asset
// code (loose scan, archive list and reader, archive index) into the preview's copy of the asset
// index, and where each one lies: loose, or in which archive.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "preview/runner/report_values.h"

namespace rmf::preview {

// Run in the game folder, after ReadDirectives. `loadOrder` names the loaded files (each may bring
// archives named after it); `archiveList` is the archive-list setting. Gives {"archives": [...],
// "groups": [...]}; `problems` receives a message for each archive that could not be read.
Json IndexMeshes(const std::vector<std::string>& loadOrder, const std::optional<std::string>& archiveList,
                 std::vector<std::string>& problems);

}  // namespace rmf::preview
