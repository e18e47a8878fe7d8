/*
 * Finds the companion files in the game's load order and fills the shared setup tables with the
 * forms they define. A file's position in the linked list becomes a mod index, which is combined
 * with fixed local ids to look up each form. The keyword and race companions are required, while
 * the add-on companion may be absent. The indices must be stored first, because every later lookup
 * builds on them.
 */
#include "setup/detection.h"

#include <array>
#include <cstring>
#include <string>

#include "host/literals.h"
#include "setup/fixed_forms.h"
#include "setup/setup_tables.h"

namespace rmf {
namespace {

constexpr std::uint8_t kBaseGameIndex = 0;

host::Form* Lookup(std::uint8_t modIndex, std::uint32_t localId) {
  return host::LookupFormById(host::ComposeFormId(modIndex, localId));
}

// Gives exactly one entry per id, in the order of `ids`, so an index into the id table also fits
// the result.
template <std::size_t N>
std::vector<host::ListForm*> LookupLists(std::uint8_t modIndex, const std::array<std::uint32_t, N>& ids) {
  std::vector<host::ListForm*> lists;
  lists.reserve(N);
  for (std::uint32_t id : ids) lists.push_back(host::AsList(Lookup(modIndex, id)));
  return lists;
}

std::uint8_t DetectMod(const host::ModListNode* first, const std::string& name) {
  return ModIndexAtPosition(ModIndexByName(first, name));
}

}  // namespace

// Walks the game's list only up to the file asked for.
int ModIndexByName(const host::ModListNode* first, std::string_view name) {
  // Counts the records passed before the match: with files A, B, C, a search for C returns 2.
  int position = 0;
  for (const host::ModListNode* node = first; node != nullptr && node->mod != nullptr; node = node->next) {
    if (IsModNamed(std::string_view(node->mod->fileName, strnlen(node->mod->fileName, sizeof(node->mod->fileName))),
                   name))
      return position;
    ++position;
  }
  return -1;
}

bool DetectCompanionsAndFillTables() {
  const host::ModListNode* first = g_dataHandler != nullptr ? &g_dataHandler->firstModNode : nullptr;
  g_addonModIndex = DetectMod(first, DescrambleLiteral(lit::kAddonCompanion));
  g_keywordModIndex = DetectMod(first, DescrambleLiteral(lit::kKeywordCompanion));
  g_raceModIndex = DetectMod(first, DescrambleLiteral(lit::kRaceCompanion));
  // On this exit the three indices are already updated, but no form table has been touched.
  if (g_keywordModIndex == kModNotLoaded || g_raceModIndex == kModNotLoaded) return false;

  for (const KeywordRacePair& pair : kKeywordRacePairs) {
    host::KeywordForm* keyword = host::AsKeyword(Lookup(g_keywordModIndex, pair.keyword));
    host::RaceForm* baseRace = host::AsRace(Lookup(kBaseGameIndex, pair.baseRace));
    // A pair with either form missing is left out, so the map holds no null key or value.
    if (keyword != nullptr && baseRace != nullptr) g_baseRaceByKeyword[keyword] = baseRace;
  }

  std::vector<host::ListForm*> raceLists = LookupLists(g_raceModIndex, kRaceModListIds);
  // Without the add-on companion its entries stay empty: 0xFF is also the index the game gives forms
  // it creates at run time, so a lookup there could adopt a list the game or a script made.
  std::vector<host::ListForm*> addonLists = g_addonModIndex == kModNotLoaded
                                                ? std::vector<host::ListForm*>(kAddonModListIds.size(), nullptr)
                                                : LookupLists(g_addonModIndex, kAddonModListIds);
  std::vector<host::ListForm*> mergedLists;
  mergedLists.reserve(kRaceModListIds.size());
  for (std::size_t i = 0; i < kRaceModListIds.size(); ++i)
    mergedLists.push_back(host::AsList(host::CreateForm(ListFormFactory())));
  // The globals change only after all three vectors are complete, and assignment replaces earlier
  // contents instead of appending.
  g_raceModLists = std::move(raceLists);
  g_addonModLists = std::move(addonLists);
  g_mergedLists = std::move(mergedLists);

  g_watchedList = host::AsList(Lookup(g_keywordModIndex, kWatchedListId));

  std::vector<host::RaceForm*> variantRaces;
  variantRaces.reserve(kVariantRaceIds.size());
  // A failed lookup still takes its slot as null, keeping positions aligned with kVariantRaceIds.
  for (std::uint32_t id : kVariantRaceIds) variantRaces.push_back(host::AsRace(Lookup(g_raceModIndex, id)));
  g_variantRaces = std::move(variantRaces);
  return true;
}

}  // namespace rmf
