// Which races a variant serves: the races of its group whose keywords stand, through the base-race
// map, for a race the source addon serves (its primary race, or a race among its additional races),
// each once for every such match. Decided from plain values so that the plugin (from the game's
// forms) and the preview (from mod files) ask the same functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <vector>

namespace rmf {

// A form as the caller names it: the address of the game's form in the plugin, its form ID in the
// preview. Only compared.
using FormKey = std::uintptr_t;

// Keyword to the base race it stands for.
using BaseRaceByKeyword = std::map<FormKey, FormKey>;

// A race of the group: those of its keywords that the base-race map holds, in keyword order, and
// beside each the base race it stands for.
struct RaceStandsFor {
  std::vector<FormKey> keywords;
  std::vector<FormKey> baseRaces;
};

// Fills `race` from the race's keywords; keywords the map does not hold are left out, repeated
// ones kept. `race`'s buffers are reused.
void MapKeywordsToBaseRaces(std::span<const FormKey> keywords, const BaseRaceByKeyword& baseRaces, RaceStandsFor& race);

// `additionalIndex` of a match with the source addon's primary race.
inline constexpr int kMatchedPrimaryRace = -1;

// One race the variant takes, in the variant's order.
struct ServedRace {
  std::size_t groupRace;  // index into the group's races handed in
  std::size_t keyword;    // index into that race's keywords: the one that matched
  int additionalIndex;    // kMatchedPrimaryRace, or the position among the source's additional races
};

// For each race of the group in order, for each of its mapped keywords in order: one entry when
// the base race is the source's primary race, else one for every time it is among the source's
// additional races. Duplicates are kept. `served` is emptied first and its buffer reused.
void CollectServedRaces(std::span<const RaceStandsFor> groupRaces, FormKey primaryRace,
                        std::span<const FormKey> additionalRaces, std::vector<ServedRace>& served);

}  // namespace rmf
