/*
 * Turns a JSON dump of the simulated game into a map from armor form ID to the armor's addons. An
 * addon name is first tested for the prefix of created addons; the other names, like those of the
 * armors, are read as hexadecimal form IDs.
 */
#include "preview/game_dump.h"

#include <cstdlib>
#include <string_view>

namespace rmf::preview {

std::uint32_t FormIdOfName(const std::string& name) {
  char* end = nullptr;
  const unsigned long value = std::strtoul(name.c_str(), &end, 16);
  // The number must reach the end of the name: 0001397E gives 0x1397E, while "1F addon" stops at
  // the space and gives 0.
  return !name.empty() && end != nullptr && *end == '\0' ? static_cast<std::uint32_t>(value) : 0;
}

bool IsCreatedAddon(const std::string& name) { return name.starts_with(std::string_view("new addon")); }

std::map<std::uint32_t, DumpArmor> ArmorsOfDump(const Json& dump) {
  std::map<std::uint32_t, DumpArmor> armors;
  for (const auto& [armorName, addonNames] : dump.at("armors").items()) {
    DumpArmor& armor = armors[FormIdOfName(armorName)];
    for (const Json& addonName : addonNames) {
      const std::string name = addonName.get<std::string>();
      if (IsCreatedAddon(name)) {
        armor.variants.push_back(name);
      } else {
        armor.addons.push_back(FormIdOfName(name));
      }
    }
  }
  return armors;
}

}  // namespace rmf::preview
