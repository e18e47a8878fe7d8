// The data handler pointer taken when the watched menu first opens.
#pragma once

#include "plugin/host.h"

namespace rmf {

extern host::DataHandler* g_dataHandler;

}  // namespace rmf
