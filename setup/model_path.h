// Which mesh a race group's variant uses for one model: the first folder along the group's
// fallback chain that holds it, else the source addon's own mesh.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "setup/race_group.h"

namespace rmf {

struct ResolvedModelPath {
  std::string path;     // relative to the mesh folder, letter case as given
  bool reachedDefault;  // no folder along the chain held the mesh
};

struct ResolvedModelPathView {
  std::string_view path;  // into the scratch or the source path: valid until the next resolution
  bool reachedDefault;
};

// What one resolution needs besides its arguments, kept from one to the next: the literals
// descrambled once, and buffers whose storage is reused, so that a resolution allocates nothing
// once they have grown to the longest path.
struct ModelPathScratch {
  std::string meshFolder;
  std::string meshExtension;
  std::string pairedMarker;  // "_1" and the mesh extension
  std::string defaultGroupName;
  std::string query;   // the lowered presence query
  std::string result;  // the resolved path when it is not the source path itself
  std::vector<const RaceGroup*> visited;
};
ModelPathScratch MakeModelPathScratch();

// sex 0 follows the male folders and fallbacks, any other value the female ones. A null fallback,
// the default group, or a group already visited on this walk (a cycle left by a redefinition) ends
// the chain at the default group. There, a source path holding "_1" + mesh extension with the
// paired flag set gets the character before its last "." turned into "0".
ResolvedModelPathView ResolveVariantModelPath(ModelPathScratch& scratch, const RaceGroup& group, int sex,
                                              std::string_view sourcePath, std::uint8_t pairedFlag);

// The same for a single question, with a scratch of its own.
ResolvedModelPath ResolveVariantModelPath(const RaceGroup& group, int sex, std::string_view sourcePath,
                                          std::uint8_t pairedFlag);

}  // namespace rmf
