// The simulated game's state after the plugin's run, read into what the explanation needs.
#pragma once

#include "preview/game_dump.h"

namespace rmf::preview_program {

// Every armor the game holds, with the form IDs of its addons from files and the variants the
// plugin made (by their created names, sim/object_registry.h). Read from the game's forms directly,
// as the scenario runner's dump reads them, but without making the whole dump: for a large master
// that JSON took most of the run. A race the game did not make from a file has form ID 0.
preview::GameDump ReadGameState();

}  // namespace rmf::preview_program
