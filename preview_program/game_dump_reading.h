// The scenario runner's dump of the simulated game read into what the explanation needs.
#pragma once

#include "preview/game_dump.h"
#include "scenario/scenario.h"

namespace rmf::preview_program {

// The dump names a form by its form ID ("0x00000A01") or, for a form the plugin made, by its
// created name; both are made and read back by sim/object_registry.h. Any other name gives form
// ID 0, which names no record.
preview::GameDump ReadGameDump(const sim::scenario::Json& dump);

}  // namespace rmf::preview_program
