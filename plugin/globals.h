// The data handler pointer taken when the watched menu first opens.
#pragma once

#include "plugin/host.h"

namespace rmf {

extern host::DataHandler* g_dataHandler;

// The data handler pointer and the sink's started flag as at library load (for tests).
void ResetPluginShellState();

}  // namespace rmf
