// One variant armor addon per race group for every eligible addon of every armor.
#pragma once

namespace rmf {

void BuildAddonRaceVariants();

}  // namespace rmf
