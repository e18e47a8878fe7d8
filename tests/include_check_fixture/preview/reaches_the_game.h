// A part of the preview's explanation that reaches into the simulated game: the explanation is
// portable and knows the game only through what the preview program hands it, so the
// include-direction check must refuse this.
#pragma once

#include "sim/game.h"
