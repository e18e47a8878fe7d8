// Finding the companion mods in the load order and taking their fixed forms.
#pragma once

#include <string_view>

#include "host/host.h"

namespace rmf {

// Position of the first record named `name` (A-Z case ignored), or -1. The walk ends at a null
// node or a node without a record.
int ModIndexByName(const host::ModListNode* first, std::string_view name);

// Detection and the fixed form tables. False when a required companion is missing.
bool DetectCompanionsAndFillTables();

}  // namespace rmf
