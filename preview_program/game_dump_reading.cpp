/*
 * Walks the simulated game's armor forms and splits each one's addons by name: a created name
 * yields a variant with its model paths and races, any other name just a form ID.
 */
#include "preview_program/game_dump_reading.h"

#include "sim/game.h"

namespace rmf::preview_program {

namespace {

// A form of a file is named by its form ID; any other name gives 0.
std::uint32_t FileFormIdOf(const void* form) { return sim::FormIdOfName(sim::NameOf(form)); }

}  // namespace

preview::GameDump ReadGameState() {
  preview::GameDump armors;
  for (void* form : sim::FormsOfKind(sim::ObjectKind::Armor)) {
    const auto* armor = static_cast<const sim::ArmorForm*>(form);
    // Armors whose names give no form ID all land on key 0 and share one entry.
    preview::DumpArmor& entry = armors[FileFormIdOf(armor)];
    // A null slot array counts as empty, whatever its count says.
    for (std::uint32_t i = 0; i < armor->addons.count && armor->addons.slots != nullptr; ++i) {
      const void* addon = armor->addons.slots[i];
      std::string name = sim::NameOf(addon);
      if (!sim::IsCreatedFormName(name, sim::ObjectKind::Addon)) {
        entry.addons.push_back(sim::FormIdOfName(name));
        continue;
      }
      const auto* made = static_cast<const sim::ArmorAddonForm*>(addon);
      preview::DumpVariant variant{std::move(name), {}, {}};
      for (const sim::ModelRecord& model : made->models) variant.models.push_back(sim::ModelPath(model));
      const sim::HostArray& races = made->additionalRaces;
      // A race without a file's form ID still adds its 0, so positions match the game's array.
      for (std::uint32_t r = 0; r < races.count && races.slots != nullptr; ++r)
        variant.additionalRaces.push_back(FileFormIdOf(races.slots[r]));
      entry.variants.push_back(std::move(variant));
    }
  }
  return armors;
}

}  // namespace rmf::preview_program
