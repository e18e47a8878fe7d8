// What the plugin's setup adds to the game's memory: its variant forms, their model path texts and
// the slots of the arrays it grows, from the game's state after the setup.
#pragma once

#include "preview/explain_report.h"
#include "preview/game_dump.h"
#include "preview/report.h"

namespace rmf::preview {

// `dump` is what the game holds (no variants when the setup does not run).
AddedSection DescribeAdded(const GameDump& dump, const GameMemory& memory, bool setupRuns);

}  // namespace rmf::preview
