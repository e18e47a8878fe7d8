// The game's answers to what the checkers ask of its objects (sim/checks/watched_game.h).
#include "sim/checks/watched_game.h"

#include "sim/layouts.h"
#include "sim/object_registry.h"

namespace rmf::sim {

ArrayWords ReadArrayWords(const HostArray* array) { return {array->slots, array->capacity, array->count}; }

std::size_t HostArrayBytes() { return sizeof(HostArray); }

HostArray* ListEntries(ListForm* list) { return &list->entries; }

bool IsGameObject(const void* object) { return KindOf(object).has_value(); }

}  // namespace rmf::sim
