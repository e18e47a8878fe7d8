// The simulated game: Install() once per process (jumps at the game's functions, the TLS index,
// the factories), Reset() for a fresh game (new objects; the old ones are never reused).
// Include this one header to build game state in a test.
#pragma once

#include "sim/addresses.h"
#include "sim/code_pages.h"
#include "sim/console.h"
#include "sim/data_handler.h"
#include "sim/checks/diagnostics.h"
#include "sim/fixed_strings.h"
#include "sim/form_factories.h"
#include "sim/form_functions.h"
#include "sim/game_choices.h"
#include "sim/forms.h"
#include "sim/game_heap.h"
#include "sim/get_is_race.h"
#include "sim/layouts.h"
#include "sim/menu_events.h"
#include "sim/model_paths.h"
#include "sim/object_registry.h"
#include "sim/checks/page_heap.h"
#include "sim/checks/plugin_heap.h"
#include "sim/plugin_loader.h"
#include "sim/checks/publication_checker.h"
#include "sim/script_extender.h"
#include "sim/settings.h"
#include "sim/thread_flag.h"

namespace rmf::sim {

// Returns false when the game image does not cover the game's addresses or has no TLS block.
bool Install();

// A fresh game: new data handler, menu event source, setting collections and console; forms
// forgotten, and with the page heap their memory made inaccessible unless a plugin copy was loaded
// into that game; console lines, diagnostics and heap statistics cleared; failure injection and the
// addon factory back to normal; the game's own GetIsRace back in place; the publication checker off.
// The model path mode, the order of the cells and whether messaging is offered stay; the menu
// manager and form factory cells are filled now or when the game starts, as that order says.
void Reset();

// Restores the jump from the game's GetIsRace address to the game's own function.
bool RestoreGameGetIsRace();

}  // namespace rmf::sim
