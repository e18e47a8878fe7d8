#include "setup/race_group.h"

#include "plugin/literals.h"

namespace rmf {

RaceGroupMap g_raceGroups;

void ResetRaceGroups() { g_raceGroups.clear(); }

bool IsDefaultGroup(const RaceGroup& group) { return group.name == DescrambleLiteral(lit::kDefaultGroup); }

}  // namespace rmf
