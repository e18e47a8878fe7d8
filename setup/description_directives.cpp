#include "setup/description_directives.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "host/host.h"
#include "setup/directive_parser.h"
#include "setup/race_group.h"
#include "setup/setup_tables.h"

namespace rmf {
namespace {

host::RaceForm* LookupRace(std::uint32_t formId) { return host::AsRace(host::LookupFormById(formId)); }

// The loaded files in the game's order, their texts viewed in place.
std::vector<ModDescription> LoadedModDescriptions(const host::DataHandler* dataHandler) {
  std::vector<ModDescription> mods;
  if (dataHandler == nullptr) return mods;
  // The game's mod array holds 255 records; a larger count must not walk past it.
  const std::uint32_t count = std::min<std::uint32_t>(dataHandler->loadedModCount, host::kMaxLoadedMods);
  for (std::uint32_t i = 0; i < count; ++i) {
    const host::ModRecord* mod = dataHandler->loadedMods[i];
    if (mod == nullptr) continue;
    mods.push_back(ModDescription{std::string_view(mod->fileName, strnlen(mod->fileName, sizeof(mod->fileName))),
                                  mod->description, mod->loadIndex});
  }
  return mods;
}

}  // namespace

void ParseDescriptionDirectives() {
  SeedDefaultGroup(g_raceGroups);  // first, so that the default group exists even if listing the files fails
  ParseModDescriptions(LoadedModDescriptions(g_dataHandler), &LookupRace, g_raceGroups);
}

}  // namespace rmf
