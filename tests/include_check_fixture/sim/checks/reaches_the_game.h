// A checker of the plugin that reaches into the game's objects: the checkers sit below the game,
// which calls them, and ask what they need of it through sim/checks/watched_game.h, so the
// include-direction check must refuse this.
#pragma once

#include "sim/forms.h"
