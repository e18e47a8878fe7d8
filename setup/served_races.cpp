/*
 * Turns a race's keywords into base races, then compares those with the races a source addon
 * serves.
 */
#include "setup/served_races.h"

namespace rmf {

void MapKeywordsToBaseRaces(std::span<const FormKey> keywords, const BaseRaceByKeyword& baseRaces,
                            RaceStandsFor& race) {
  race.keywords.clear();
  race.baseRaces.clear();
  for (const FormKey keyword : keywords) {
    const auto found = baseRaces.find(keyword);
    if (found == baseRaces.end()) continue;
    // Pushed in pairs, so index k in CollectServedRaces names a keyword and its own base race.
    race.keywords.push_back(keyword);
    race.baseRaces.push_back(found->second);
  }
}

void CollectServedRaces(std::span<const RaceStandsFor> groupRaces, FormKey primaryRace,
                        std::span<const FormKey> additionalRaces, std::vector<ServedRace>& served) {
  served.clear();
  for (std::size_t r = 0; r < groupRaces.size(); ++r) {
    const std::vector<FormKey>& baseRaces = groupRaces[r].baseRaces;
    for (std::size_t k = 0; k < baseRaces.size(); ++k) {
      if (baseRaces[k] == primaryRace) {
        served.push_back({r, k, kMatchedPrimaryRace});
        continue;
      }
      // No break on a match: base race B against additional races {B, C, B} gives two entries, j 0
      // and 2.
      for (std::size_t j = 0; j < additionalRaces.size(); ++j)
        if (additionalRaces[j] == baseRaces[k]) served.push_back({r, k, static_cast<int>(j)});
    }
  }
}

}  // namespace rmf
