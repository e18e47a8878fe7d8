// The archive half of the asset index: which archives the game uses, and their mesh entries.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "host/host.h"

namespace rmf {

extern std::vector<std::string> g_archiveList;
extern bool g_archiveIndexBuilt;
extern std::array<host::ModRecord*, host::kMaxLoadedMods> g_modFileTable;
// These tables as at library load (for tests; the game never resets them).
void ResetArchiveIndexTables();

std::array<host::ModRecord*, host::kMaxLoadedMods>& GetModFileTable();
void BuildArchiveIndex();

}  // namespace rmf
