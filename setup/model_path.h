// Which mesh a race group's variant uses for one model: the first folder along the group's
// fallback chain that holds it, else the source addon's own mesh.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "setup/race_group.h"

namespace rmf {

struct ResolvedModelPath {
  std::string path;     // relative to the mesh folder, letter case as given
  bool reachedDefault;  // no folder along the chain held the mesh
  // The group whose folder held the mesh (the group itself or one along its fallback chain); null
  // when the default group was reached.
  const RaceGroup* foundIn = nullptr;
};

// sex 0 follows the male folders and fallbacks, any other value the female ones. A null fallback,
// the default group, or a group already visited on this walk (a cycle left by a redefinition) ends
// the chain at the default group. There, a source path holding "_1" + mesh extension with the
// paired flag set gets the character before its last "." turned into "0".
ResolvedModelPath ResolveVariantModelPath(const RaceGroup& group, int sex, std::string_view sourcePath,
                                          std::uint8_t pairedFlag);

}  // namespace rmf
