#include "preview_program/game_dump_reading.h"

#include <cstdlib>
#include <unordered_map>

#include "sim/object_registry.h"

namespace rmf::preview_program {
namespace {

using sim::scenario::Json;

std::uint32_t FormIdOfName(const std::string& name) {
  char* end = nullptr;
  const unsigned long value = std::strtoul(name.c_str(), &end, 16);
  return !name.empty() && end != nullptr && *end == '\0' ? static_cast<std::uint32_t>(value) : 0;
}

}  // namespace

preview::GameDump ReadGameDump(const Json& dump) {
  // The dump keeps its keys in order, so its own lookup walks them: index the addons once.
  std::unordered_map<std::string, const Json*> dumpAddons;
  for (const auto& [name, addon] : dump.at("addons").items()) dumpAddons.emplace(name, &addon);
  preview::GameDump armors;
  for (const auto& [armorName, addonNames] : dump.at("armors").items()) {
    preview::DumpArmor& armor = armors[FormIdOfName(armorName)];
    for (const Json& addonName : addonNames) {
      const std::string name = addonName.get<std::string>();
      if (!sim::IsCreatedFormName(name, sim::ObjectKind::Addon)) {
        armor.addons.push_back(FormIdOfName(name));
        continue;
      }
      const Json& made = *dumpAddons.at(name);
      preview::DumpVariant variant{name, {}, made.at("models").get<std::vector<std::string>>()};
      for (const Json& race : made.at("additionalRaces"))
        variant.additionalRaces.push_back(FormIdOfName(race.get<std::string>()));
      armor.variants.push_back(std::move(variant));
    }
  }
  return armors;
}

}  // namespace rmf::preview_program
