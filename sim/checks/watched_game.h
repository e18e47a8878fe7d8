// What the checkers ask of the game's objects, declared here so that the checkers include nothing
// of the game's room; the game's objects answer it (sim/watched_game.cpp, and the game heap and the
// object registry for the two functions they already offer).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace rmf::sim {

struct ListForm;
struct HostArray;

// A game array as a game reader loads it: the slot pointer, the capacity and the count.
struct ArrayWords {
  void** slots = nullptr;
  std::uint32_t capacity = 0;
  std::uint32_t count = 0;
};
ArrayWords ReadArrayWords(const HostArray* array);
// The bytes of an array's three words, which the publication checker protects.
std::size_t HostArrayBytes();
// A list's own entry array.
HostArray* ListEntries(ListForm* list);

// Whether the object is one the game made (a form, a list, ...): what a list's slot may name.
bool IsGameObject(const void* object);
// The name the dump gives the object (sim/object_registry.h).
std::string NameOf(const void* object);
// The size of a live block of the game heap; none for any other address (sim/game_heap.h).
std::optional<std::size_t> LiveBlockSize(const void* block);

}  // namespace rmf::sim
