// What the load order offers the plugin's detection: the companions it looks for (the names this
// build was made with), the keyword-to-base-race map and the list groups it would fill.
#pragma once

#include "preview/load_order_reader.h"
#include "preview/runner/report_values.h"

namespace rmf::preview {

// {"files": [...], "setupRuns": bool, "baseRaces": [...], "listGroups": [...]}.
Json DescribeCompanions(const LoadOrderContents& contents);

}  // namespace rmf::preview
