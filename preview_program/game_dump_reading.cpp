#include "preview_program/game_dump_reading.h"

#include <unordered_map>

#include "sim/object_registry.h"

namespace rmf::preview_program {

using sim::scenario::Json;

preview::GameDump ReadGameDump(const Json& dump) {
  // The dump keeps its keys in order, so its own lookup walks them: index the addons once.
  std::unordered_map<std::string, const Json*> dumpAddons;
  for (const auto& [name, addon] : dump.at("addons").items()) dumpAddons.emplace(name, &addon);
  preview::GameDump armors;
  for (const auto& [armorName, addonNames] : dump.at("armors").items()) {
    preview::DumpArmor& armor = armors[sim::FormIdOfName(armorName)];
    for (const Json& addonName : addonNames) {
      const std::string name = addonName.get<std::string>();
      if (!sim::IsCreatedFormName(name, sim::ObjectKind::Addon)) {
        armor.addons.push_back(sim::FormIdOfName(name));
        continue;
      }
      const Json& made = *dumpAddons.at(name);
      preview::DumpVariant variant{name, {}, made.at("models").get<std::vector<std::string>>()};
      for (const Json& race : made.at("additionalRaces"))
        variant.additionalRaces.push_back(sim::FormIdOfName(race.get<std::string>()));
      armor.variants.push_back(std::move(variant));
    }
  }
  return armors;
}

}  // namespace rmf::preview_program
