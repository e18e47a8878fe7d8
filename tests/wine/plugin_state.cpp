/*
 * Brings the plugin's tables and the simulated game to a known start, then builds a load order
 * with the companions' forms in it. Reset comes first, BuildFamily next and the plugin's setup
 * last, since setup reads what BuildFamily added. The returned Family keeps the indices and forms
 * for tests to compare with.
 */
#include "tests/wine/plugin_state.h"

#include "assets/asset_index.h"
#include "setup/build_archive_index.h"
#include "host/literals.h"
#include "plugin/menu_event_handler.h"
#include "runtime/sync_thread.h"
#include "setup/race_group.h"
#include "setup/setup_tables.h"

namespace rmf::test {

void ResetPluginState() {
  // Each module's reset lives beside its tables.
  ResetSetupTables();
  ResetRaceGroups();
  ResetAssetIndex();
  ResetArchiveIndexTables();
  ResetPluginShellState();
  ResetListPassMemory();
  CopyFormFactoryCells();
  sim::StartGame();
  // Read after StartGame, so the pointer is taken from a started game.
  g_dataHandler = host::DataHandlerCell();
}

Family BuildFamily(const FamilyOptions& options) {
  Family family;
  // Each mod takes the current value as its index. With one entry in modsBefore the companions get
  // 2, 3 and 4; without the keyword companion each moves down by one.
  std::uint8_t next = 0;
  sim::AddMod("Skyrim.esm", std::nullopt, next++);
  for (const auto& [file, description] : options.modsBefore) sim::AddMod(file, description, next++);
  if (options.keywordCompanion) {
    family.keywordIndex = next;
    sim::AddMod(RMF_KEYWORD_COMPANION, std::nullopt, next++);
  }
  if (options.raceCompanion) {
    family.raceIndex = next;
    sim::AddMod(RMF_RACE_COMPANION, options.raceCompanionDescription, next++);
  }
  if (options.addonCompanion) {
    family.addonIndex = next;
    sim::AddMod(RMF_ADDON_COMPANION, std::nullopt, next++);
  }
  for (std::size_t i = 0; i < 10; ++i) {
    family.baseRaces[i] = sim::CreateRace(FormId(0, kBaseRaceIds[i]));
    if (options.keywordCompanion) family.keywords[i] = sim::CreateKeyword(FormId(family.keywordIndex, kKeywordIds[i]));
  }
  if (options.keywordCompanion) family.watched = sim::CreateList(FormId(family.keywordIndex, kWatchedListId));
  for (std::size_t i = 0; i < 14; ++i) {
    if (options.raceCompanion) family.raceLists[i] = sim::CreateList(FormId(family.raceIndex, kRaceListIds[i]));
    if (options.addonCompanion) family.addonLists[i] = sim::CreateList(FormId(family.addonIndex, kAddonListIds[i]));
  }
  for (std::size_t i = 0; i < 19 && options.raceCompanion; ++i)
    family.variantRaces[i] = sim::CreateRace(FormId(family.raceIndex, kVariantRaceIds[i]));
  return family;
}

// Returns a copy, so later appends to the array do not change it; a count of 0 gives an empty
// vector.
std::vector<void*> Entries(const sim::HostArray& array) {
  return std::vector<void*>(array.slots, array.slots + array.count);
}

}  // namespace rmf::test
