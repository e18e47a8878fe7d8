// Per armor, the variants the plugin made in the simulated game: for each, its group, its source
// addon, its races and its four model paths, and where each path came from (the group's folder,
// a fallback group's folder, or the source path), worked out with the plugin's own resolution.
#pragma once

#include "preview/load_order_reader.h"
#include "preview/runner/report_values.h"

namespace rmf::preview {

// Run after ReadDirectives and IndexMeshes. `dump` is the game state after the setup. Gives
// {"armors": [...], "totals": {...}}; an armor appears when it received variants.
Json DescribeVariants(const LoadOrderContents& contents, const Json& dump);

}  // namespace rmf::preview
