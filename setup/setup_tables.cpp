#include "setup/setup_tables.h"

namespace rmf {
namespace {
// The cell's address is fixed, its content is not: the result is the pointer stored there at the
// time of the call.
void* FactoryFromCell(std::uintptr_t cell) { return *reinterpret_cast<void* const*>(cell); }
}  // namespace

void CopyFormFactoryCells() {
  g_listFormFactory = FactoryFromCell(host::cell::kListFormFactory);
  g_armorAddonFactory = FactoryFromCell(host::cell::kArmorAddonFactory);
}

// The copies are made while the library loads, which may be before the game has filled its
// factory table: an empty copy is taken again from its cell when it is first needed.
void* ListFormFactory() {
  if (g_listFormFactory == nullptr) g_listFormFactory = FactoryFromCell(host::cell::kListFormFactory);
  return g_listFormFactory;
}

void* ArmorAddonFactory() {
  if (g_armorAddonFactory == nullptr) g_armorAddonFactory = FactoryFromCell(host::cell::kArmorAddonFactory);
  return g_armorAddonFactory;
}

host::DataHandler* g_dataHandler = nullptr;
bool g_setupDone = false;
std::uint8_t g_addonModIndex = kModNotLoaded;
std::uint8_t g_keywordModIndex = kModNotLoaded;
std::uint8_t g_raceModIndex = kModNotLoaded;
std::map<host::KeywordForm*, host::RaceForm*> g_baseRaceByKeyword;
std::vector<host::RaceForm*> g_variantRaces;
std::vector<host::ListForm*> g_raceModLists;
std::vector<host::ListForm*> g_addonModLists;
std::vector<host::ListForm*> g_mergedLists;
host::ListForm* g_watchedList = nullptr;
void* g_listFormFactory = nullptr;
void* g_armorAddonFactory = nullptr;
std::set<host::Form*> g_listReferrers;

// Containers drop their pointers without freeing the objects behind them.
void ResetSetupTables() {
  g_dataHandler = nullptr;
  g_setupDone = false;
  g_addonModIndex = g_keywordModIndex = g_raceModIndex = kModNotLoaded;
  g_baseRaceByKeyword.clear();
  g_variantRaces.clear();
  g_raceModLists.clear();
  g_addonModLists.clear();
  g_mergedLists.clear();
  g_watchedList = nullptr;
  g_listFormFactory = nullptr;
  g_armorAddonFactory = nullptr;
  g_listReferrers.clear();
}

}  // namespace rmf
