// The answer to "why does my race not get this armor?": for each race a directive block names,
// the groups that list it, the base races it stands for, and for every armor whether a variant
// serves it, or why not.
#pragma once

#include "mod_files/load_order_reader.h"
#include "preview/companion_report.h"
#include "preview/game_dump.h"
#include "preview/report.h"

namespace rmf::preview {

// Run after ReadDirectives (`directives` is what it found; offline::RaceGroups() holds the groups)
// and DescribeVariants (`variantArmors` is what it found). Gives one entry per race, in the order
// the blocks first name them; the armors that lack a variant for the race are grouped by the reason.
std::vector<RaceAnswer> DescribeRaces(const mod_files::LoadOrderContents& contents, const GameDump& dump,
                                      const DirectivesSection& directives,
                                      const std::vector<ArmorVariants>& variantArmors, const BaseRaceMap& baseRaces,
                                      bool setupRuns);

}  // namespace rmf::preview
