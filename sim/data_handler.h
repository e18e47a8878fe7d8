// The game's data handler: the form array, the armor array, the loaded-mod list (first node
// inline) and the array of loaded mod records. A reset makes a new one and points the cell at it.
#pragma once

#include <optional>
#include <string>

#include "sim/layouts.h"

namespace rmf::sim {

DataHandler* CurrentDataHandler();
void NewDataHandler();

// Appends a mod to the loaded-mod list and to the array of loaded mods. The load index defaults
// to the mod's position in the array.
ModRecord* AddMod(const std::string& fileName, const std::optional<std::string>& description = std::nullopt,
                  std::optional<std::uint8_t> loadIndex = std::nullopt);
// Appends a node whose record is null to the loaded-mod list only: it ends the list for readers.
void AddNullModNode();

void AddToFormArray(void* form);
void AddToArmorArray(ArmorForm* armor);

}  // namespace rmf::sim
