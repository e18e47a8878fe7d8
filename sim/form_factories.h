// The game's two form factories (list forms, armor addons), reached through their cells. Slot 1
// of a factory makes a new form of its kind and returns it as a generic form. Either factory can be
// told to misbehave, on every call or on chosen calls.
#pragma once

#include <cstdint>
#include <map>

namespace rmf::sim {

enum class Factory { List, Addon };
// ReturnOtherKind: a new keyword form, which is no list and no addon.
enum class FactoryMode { Normal, ReturnNull, ReturnOtherKind };

// Creates both factories once, for the whole process.
void InstallFormFactories();
// Puts the factories in their cells, or empties the cells (the game fills them when it starts;
// plugins copy them when they are loaded).
void PublishFormFactories(bool filled);
// From now on the factory's calls behave as `mode`, except those named in `byCall`, counted from
// now (1 = the next call).
void SetFactoryMode(Factory factory, FactoryMode mode, const std::map<std::uint32_t, FactoryMode>& byCall = {});
void ResetFormFactories();

}  // namespace rmf::sim
