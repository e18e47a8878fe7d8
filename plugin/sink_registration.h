// Registers the menu event sink once, whenever the game can take it: at Load when the menu manager
// already exists, otherwise on the first of the script extender's messages that finds it (the
// extender loads plugins before the game has made its menu manager, and sends InputLoaded right
// after it has seen it).
#pragma once

#include "host/host.h"

namespace rmf {

void RegisterMenuEventSinkWhenReady(const host::SkseInterface* skse) noexcept;

// As at library load: nothing registered (for tests).
void ResetSinkRegistration();

}  // namespace rmf
