// The answer to "why does my race not get this armor?": for each race a directive block names,
// the groups that list it, the base races it stands for, and for every armor whether a variant
// serves it, or why not.
#pragma once

#include "mod_files/load_order_reader.h"
#include "preview/companion_report.h"
#include "preview/report_values.h"

namespace rmf::preview {

// Run after ReadDirectives (`directives` is its report; offline::RaceGroups() holds the groups) and
// DescribeVariants (`variantArmors` is its "armors"). Gives one entry per race, in the order the
// blocks first name them; the armors that lack a variant for the race are grouped by the reason.
Json DescribeRaces(const mod_files::LoadOrderContents& contents, const Json& dump, const Json& directives,
                   const Json& variantArmors, const BaseRaceMap& baseRaces, bool setupRuns);

}  // namespace rmf::preview
