// The game's answers to what the checkers ask of its objects (sim/checks/watched_game.h).
#include "sim/checks/watched_game.h"

#include "sim/layouts.h"
#include "sim/object_registry.h"

namespace rmf::sim {

ListArrayWords ReadListArrayWords(const ListForm* list) {
  const HostArray& entries = list->entries;
  return {entries.slots, entries.capacity, entries.count};
}

std::size_t ListFormBytes() { return sizeof(ListForm); }

bool IsGameObject(const void* object) { return KindOf(object).has_value(); }

}  // namespace rmf::sim
