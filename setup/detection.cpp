#include "setup/detection.h"

#include <array>
#include <cstring>
#include <string>

#include "assets/asset_path.h"
#include "plugin/globals.h"
#include "plugin/literals.h"
#include "setup/setup_tables.h"

namespace rmf {
namespace {

struct KeywordRacePair {
  std::uint32_t keyword;
  std::uint32_t baseRace;
};

constexpr std::array<KeywordRacePair, 10> kKeywordRacePairs = {{
    {0x001D8A, 0x013741},
    {0x001D8B, 0x013740},
    {0x001D8C, 0x013745},
    {0x001D8D, 0x013747},
    {0x001D8E, 0x013743},
    {0x001D8F, 0x013742},
    {0x001D90, 0x013744},
    {0x001D91, 0x013748},
    {0x001D92, 0x013749},
    {0x001D93, 0x013746},
}};

constexpr std::array<std::uint32_t, 14> kRaceModListIds = {0x00AD6B, 0x00AD6F, 0x00AD73, 0x00AD76, 0x00AD75,
                                                           0x00AD72, 0x00AD70, 0x00AD77, 0x00AD6E, 0x00AD74,
                                                           0x00AD6D, 0x00FCAF, 0x00AD71, 0x00AD6C};
constexpr std::array<std::uint32_t, 14> kAddonModListIds = {0x0A8033, 0x0A8037, 0x0A8034, 0x0A803B, 0x0A8032,
                                                            0x0A8035, 0x0A8038, 0x0A8031, 0x0A8039, 0x0A8036,
                                                            0x0A8023, 0x0F5BDF, 0x0A8024, 0x0A803F};
constexpr std::uint32_t kWatchedListId = 0x000D62;
constexpr std::array<std::uint32_t, 19> kVariantRaceIds = {
    0x002F9B, 0x00FCB1, 0x00FCB3, 0x00FCB5, 0x00FCB7, 0x00FCB9, 0x00FCBB, 0x00FCBD, 0x00FCBF, 0x00FCC4,
    0x00FCC9, 0x00FCE7, 0x00FCE8, 0x00FCE9, 0x00FCEA, 0x00FCEB, 0x00FCEC, 0x00FCED, 0x00FCEE};

constexpr std::uint8_t kBaseGameIndex = 0;

host::Form* Lookup(std::uint8_t modIndex, std::uint32_t localId) {
  return host::LookupFormById(host::ComposeFormId(modIndex, localId));
}

template <std::size_t N>
std::vector<host::ListForm*> LookupLists(std::uint8_t modIndex, const std::array<std::uint32_t, N>& ids) {
  std::vector<host::ListForm*> lists;
  lists.reserve(N);
  for (std::uint32_t id : ids) lists.push_back(host::AsList(Lookup(modIndex, id)));
  return lists;
}

std::uint8_t DetectMod(const host::ModListNode* first, const std::string& name) {
  return static_cast<std::uint8_t>(ModIndexByName(first, name) & 0xFF);
}

}  // namespace

int ModIndexByName(const host::ModListNode* first, std::string_view name) {
  const std::string wanted = LowerAscii(std::string(name));
  int position = 0;
  for (const host::ModListNode* node = first; node != nullptr && node->mod != nullptr; node = node->next) {
    const char* fileName = node->mod->fileName;
    const std::string_view candidate(fileName, strnlen(fileName, sizeof(node->mod->fileName)));
    if (candidate.size() == wanted.size() && LowerAscii(std::string(candidate)) == wanted) return position;
    ++position;
  }
  return -1;
}

bool DetectCompanionsAndFillTables() {
  const host::ModListNode* first = g_dataHandler != nullptr ? &g_dataHandler->firstModNode : nullptr;
  g_addonModIndex = DetectMod(first, DescrambleLiteral(lit::kAddonCompanion));
  g_keywordModIndex = DetectMod(first, DescrambleLiteral(lit::kKeywordCompanion));
  g_raceModIndex = DetectMod(first, DescrambleLiteral(lit::kRaceCompanion));
  if (g_keywordModIndex == kModNotLoaded || g_raceModIndex == kModNotLoaded) return false;

  for (const KeywordRacePair& pair : kKeywordRacePairs) {
    host::KeywordForm* keyword = host::AsKeyword(Lookup(g_keywordModIndex, pair.keyword));
    host::RaceForm* baseRace = host::AsRace(Lookup(kBaseGameIndex, pair.baseRace));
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
    mergedLists.push_back(host::AsList(host::CreateForm(g_listFormFactory)));
  g_raceModLists = std::move(raceLists);
  g_addonModLists = std::move(addonLists);
  g_mergedLists = std::move(mergedLists);

  g_watchedList = host::AsList(Lookup(g_keywordModIndex, kWatchedListId));

  std::vector<host::RaceForm*> variantRaces;
  variantRaces.reserve(kVariantRaceIds.size());
  for (std::uint32_t id : kVariantRaceIds) variantRaces.push_back(host::AsRace(Lookup(g_raceModIndex, id)));
  g_variantRaces = std::move(variantRaces);
  return true;
}

}  // namespace rmf
