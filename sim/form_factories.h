// The game's two form factories (list forms, armor addons), reached through their cells. Slot 1
// of a factory makes a new form of its kind and returns it as a generic form. The addon factory can
// be told to misbehave.
#pragma once

namespace rmf::sim {

enum class AddonFactoryMode { Normal, ReturnNull, ReturnNonAddon };

// Creates both factories once and fills their cells; the cells never change afterwards (plugins
// copy them when they are loaded).
void InstallFormFactories();
void SetAddonFactoryMode(AddonFactoryMode mode);
AddonFactoryMode GetAddonFactoryMode();
void ResetFormFactories();

}  // namespace rmf::sim
