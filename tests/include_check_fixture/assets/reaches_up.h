// An asset header that reaches up into the setup layer: the include-direction check must refuse it.
#pragma once

#include "setup/race_group.h"
