#pragma once

namespace rmf {

// Each variant race takes over part of the data of the base race one of its keywords stands for.
void PropagateBaseRaceData();

}  // namespace rmf
