// Per armor, the variants the plugin made in the simulated game: for each, its group, its source
// addon, its races with where each came from, and its four model paths with the keys each lookup
// tried (the group's folder, the fallback groups' folders) and which one gave the path, worked out
// with the plugin's own resolution.
#pragma once

#include "mod_files/load_order_reader.h"
#include "preview/companion_report.h"
#include "preview/mesh_report.h"
#include "preview/report_values.h"

namespace rmf::preview {

// Run after ReadDirectives and IndexMeshes. `dump` is the game state after the setup. Gives
// {"armors": [...], "totals": {...}}; an armor appears when it received variants.
Json DescribeVariants(const mod_files::LoadOrderContents& contents, const Json& dump, const BaseRaceMap& baseRaces,
                      const ArchivesOfKey& archivesOfKey);

}  // namespace rmf::preview
