// The game's data handler: the form array, the armor array, the loaded-mod list (first node
// inline) and the array of loaded mod records. A reset makes a new one and points the cell at it.
#pragma once

#include <optional>
#include <string>

#include "sim/layouts.h"

namespace rmf::sim {

DataHandler* CurrentDataHandler();
void NewDataHandler();

// Where a mod shows: the loaded-mod list, which may also hold files that are not active, and the
// array of loaded mods with its count. Usually both.
struct ModPlacement {
  bool inList = true;
  bool inArray = true;
};

// Appends a mod to the loaded-mod list and to the array of loaded mods, or to one of them. The load
// index defaults to the mod's position in the array, and to 0xFF (not loaded) outside it.
ModRecord* AddMod(const std::string& fileName, const std::optional<std::string>& description = std::nullopt,
                  std::optional<std::uint8_t> loadIndex = std::nullopt, ModPlacement placement = {});
// Appends a node whose record is null to the loaded-mod list only: it ends the list for readers.
void AddNullModNode();

void AddToFormArray(void* form);
void AddToArmorArray(ArmorForm* armor);

}  // namespace rmf::sim
