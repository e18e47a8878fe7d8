/*
 * Looks up the keywords of each variant race in g_baseRaceByKeyword and copies the spell list,
 * bytes and words of a matching base race into the variant.
 */
#include "runtime/propagation.h"

#include "host/host.h"
#include "setup/setup_tables.h"

namespace rmf {
namespace {

void CopyBaseRaceData(host::RaceForm& variant, host::RaceForm& baseRace) {
  host::CopyRaceSpellList(variant, baseRace);
  // sizeof counts bytes, so this bound is right only while the elements are one byte each.
  for (std::size_t i = 0; i < sizeof(variant.copiedBytes); ++i) variant.copiedBytes[i] = baseRace.copiedBytes[i];
  for (std::size_t i = 0; i < 3; ++i) variant.copiedWordsA4[i] = baseRace.copiedWordsA4[i];
  for (std::size_t i = 0; i < 3; ++i) variant.copiedWordsD4[i] = baseRace.copiedWordsD4[i];
}

}  // namespace

void PropagateBaseRaceData() {
  for (host::RaceForm* variant : g_variantRaces) {
    if (variant == nullptr || variant->keywords == nullptr) continue;
    // Every mapped keyword is applied in order, so the last one's base race wins.
    for (std::uint32_t i = 0; i < variant->keywordCount; ++i) {
      const auto found = g_baseRaceByKeyword.find(variant->keywords[i]);
      // A keyword without a mapping leaves the variant as it is.
      if (found == g_baseRaceByKeyword.end()) continue;
      CopyBaseRaceData(*variant, *found->second);
    }
  }
}

}  // namespace rmf
