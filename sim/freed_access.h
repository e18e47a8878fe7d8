// A fault nothing handled ends the process (sim/game_exe.c), and every test after it goes unrun.
// When the fault is an access to a freed block of the game heap, it is named instead: a
// diagnostic of the game says which thread touched which block, the block's pages come back
// (zero-filled) and the access goes on, so that the test that caused it fails by name and the
// rest of the run still runs. A plugin's own guard still sees its faults first: only what no
// handler took reaches this.
#pragma once

namespace rmf::sim {

void NameUnhandledFreedBlockAccesses();

}  // namespace rmf::sim
