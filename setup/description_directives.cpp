#include "setup/description_directives.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "plugin/host/host.h"
#include "setup/directive_parser.h"
#include "setup/race_group.h"
#include "setup/setup_tables.h"

namespace rmf {
namespace {

host::RaceForm* LookupRace(std::uint32_t formId) { return host::AsRace(host::LookupFormById(formId)); }

}  // namespace

void ParseDescriptionDirectives() {
  SeedDefaultGroup(g_raceGroups);
  const host::DataHandler* dataHandler = g_dataHandler;
  if (dataHandler == nullptr) return;
  const RaceLookup lookup = &LookupRace;
  // The game's mod array holds 255 records; a larger count must not walk past it.
  const std::uint32_t count = std::min<std::uint32_t>(dataHandler->loadedModCount, host::kMaxLoadedMods);
  for (std::uint32_t i = 0; i < count; ++i) {
    const host::ModRecord* mod = dataHandler->loadedMods[i];
    if (mod == nullptr) continue;
    const std::string_view fileName(mod->fileName, strnlen(mod->fileName, sizeof(mod->fileName)));
    if (!IsDirectiveMod(fileName)) continue;
    const std::string_view description = mod->description != nullptr ? std::string_view(mod->description) : "";
    ParseDirectiveText(description, mod->loadIndex, lookup, g_raceGroups);
  }
}

}  // namespace rmf
