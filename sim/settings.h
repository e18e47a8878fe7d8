// The game's two setting collections, reached through their cells (the first is asked first by
// the game's readers), and the collection's lookup by name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/layouts.h"
#include "sim/thiscall.h"

RMF_SIM_THISCALL_BEGIN

namespace rmf::sim {

enum class SettingCollection { First, Second };

// A setting whose value may be null.
void SetSetting(SettingCollection collection, const std::string& name, const std::optional<std::string>& value);
// The lookup then answers "found" but hands out a null setting.
void SetSettingFoundButNull(SettingCollection collection, const std::string& name);

struct SettingLookup {
  SettingCollection collection;
  std::string name;
  bool found;
};
std::vector<SettingLookup> SettingLookups();

void NewSettingCollections();

// The game function: thiscall on the collection (name, Setting** out) -> non-zero when found.
// A name that is not found leaves *out as it was.
std::uint8_t RMF_SIM_THISCALL LookupSetting(void* collection, const char* name, Setting** out);

}  // namespace rmf::sim

RMF_SIM_THISCALL_END
