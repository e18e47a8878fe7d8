// The plugin's own heap, seen from the game process: every block a plugin copy takes from the C
// runtime (malloc, calloc, realloc, _strdup; its C++ new and delete come down to these) is counted
// through the copy's import table. The game's heap, which the plugin also uses, is counted apart
// (game_heap.h).
#pragma once

#include <cstddef>

namespace rmf::sim {

struct PluginHeapStats {
  std::size_t liveBytes = 0;    // requested bytes of the counted blocks not yet freed
  std::size_t peakBytes = 0;    // the highest liveBytes
  std::size_t allocations = 0;  // counted blocks
};

// Redirects the module's imports of the C runtime's allocation functions to counting wrappers and
// starts the count afresh: from now on only this module's blocks count (blocks of an earlier copy,
// or taken before this call, are not counted when freed). False when the module imports none.
// Counting takes a lock and a table update per allocation, which slows an allocation-heavy setup
// noticeably, so the scenario runner counts only when it writes a dump or a report.
bool CountPluginHeap(void* module);

// The count since the last CountPluginHeap (zero before the first).
PluginHeapStats GetPluginHeapStats();

}  // namespace rmf::sim
