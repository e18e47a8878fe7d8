// The tables the one-shot setup fills and the runtime reads.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "host/host.h"
#include "setup/mod_index.h"

namespace rmf {

// The data handler pointer taken when the watched menu first opens.
extern host::DataHandler* g_dataHandler;
extern bool g_setupDone;
extern std::uint8_t g_addonModIndex;
extern std::uint8_t g_keywordModIndex;
extern std::uint8_t g_raceModIndex;
extern std::map<host::KeywordForm*, host::RaceForm*> g_baseRaceByKeyword;
extern std::vector<host::RaceForm*> g_variantRaces;
extern std::vector<host::ListForm*> g_raceModLists;
extern std::vector<host::ListForm*> g_addonModLists;
extern std::vector<host::ListForm*> g_mergedLists;
extern host::ListForm* g_watchedList;
extern void* g_listFormFactory;
extern void* g_armorAddonFactory;
// Copied at Load, once the version gate has accepted the game: in any other process those
// addresses may not be mapped. The game may not have filled them yet (a copy is then empty).
void CopyFormFactoryCells();
// The factory, taken from its cell again while the copy is empty; null while the cell is too.
void* ListFormFactory();
void* ArmorAddonFactory();
// Ordered by address; members are read as forms that carry a list reference.
extern std::set<host::Form*> g_listReferrers;
// Every table above as at library load (for tests; the game never resets them).
void ResetSetupTables();

}  // namespace rmf
