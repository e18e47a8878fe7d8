// The game's own changes to its arrays (when a scenario builds state or edits a list while the
// plugin runs): storage from the game heap, slot written before the count is raised.
#pragma once

#include <vector>

#include "sim/layouts.h"

namespace rmf::sim {

void GameArrayAppend(HostArray& array, void* element);
bool GameArrayRemove(HostArray& array, const void* element);  // first occurrence
std::vector<void*> GameArrayElements(const HostArray& array);

}  // namespace rmf::sim
