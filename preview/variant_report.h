// Per armor, the variants the plugin made in the simulated game: for each, its group, its source
// addon, its races with where each came from, and its four model paths with the keys each lookup
// tried (the group's folder, the fallback groups' folders) and which one gave the path, worked out
// with the plugin's own resolution.
#pragma once

#include "mod_files/load_order_reader.h"
#include "preview/companion_report.h"
#include "preview/game_dump.h"
#include "preview/mesh_report.h"
#include "preview/report.h"

namespace rmf::preview {

struct VariantsPart {
  std::vector<ArmorVariants> armors;  // each armor that received variants
  Totals totals;                      // all but the setup's time
};

// Run after ReadDirectives and IndexMeshes. `dump` is the game state after the setup.
VariantsPart DescribeVariants(const mod_files::LoadOrderContents& contents, const GameDump& dump,
                              const BaseRaceMap& baseRaces, const ArchivesOfKey& archivesOfKey);

}  // namespace rmf::preview
