// Things a plugin did that the game would not survive or that show a wrong binding: calls of
// virtual slots the game does not offer, casts from the wrong source type, frees of unknown blocks.
// Tests and the scenario dump expect this list to stay empty.
#pragma once

#include <string>
#include <vector>

namespace rmf::sim {

void RecordDiagnostic(std::string text);
std::vector<std::string> Diagnostics();
void ClearDiagnostics();

}  // namespace rmf::sim
