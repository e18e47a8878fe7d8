// The game's own changes to its arrays (when a scenario builds state or edits a list while the
// plugin runs): storage from the game heap, slot written before the count is raised.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/layouts.h"

namespace rmf::sim {

void GameArrayAppend(HostArray& array, void* element);
// Removes the `occurrence`-th slot holding the element (1 = the first); false when there is none.
bool GameArrayRemove(HostArray& array, const void* element, std::uint32_t occurrence = 1);
// Moves the array into a block of exactly `capacity` slots (not below its count), as an array the
// game built with room to spare or none: the next append beyond it is the one that grows it.
void GameArraySetCapacity(HostArray& array, std::uint32_t capacity);
std::vector<void*> GameArrayElements(const HostArray& array);

}  // namespace rmf::sim
