// The game's two setting collections, reached through their cells (the first is asked first by
// the game's readers), and the collection's lookup by name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/layouts.h"
#include "sim/thiscall.h"

RMF_SIM_THISCALL_BEGIN

namespace rmf::sim {

enum class SettingCollection { First, Second };

// Under which keys a collection finds a setting of an INI section: its bare name (`sName`), the
// name with its section (`sName:Section`, the form the script extender always asks with), or
// both. Which the game does is not known. Kept across games; Bare unless set.
enum class SettingKeys { Bare, WithSection, Both };
std::optional<SettingKeys> SettingKeysNamed(std::string_view name);  // "bare", "withSection", "both"
void SetSettingKeys(SettingKeys keys);
SettingKeys GetSettingKeys();

// A setting whose value may be null, under the keys the current keying gives its name and section.
void SetSetting(SettingCollection collection, const std::string& name, const std::string& section,
                const std::optional<std::string>& value);
// The lookup then answers "found" but hands out a null setting.
void SetSettingFoundButNull(SettingCollection collection, const std::string& name, const std::string& section);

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
