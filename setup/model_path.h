// Which mesh a race group's variant uses for one model: the first folder along the group's
// fallback chain that holds it, else the source addon's own mesh.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "setup/race_group.h"

namespace rmf {

struct ResolvedModelPath {
  std::string path;     // relative to the mesh folder, letter case as given
  bool reachedDefault;  // no folder along the chain held the mesh
  // The group whose folder held the mesh (the group itself or one along its fallback chain); null
  // when the default group was reached.
  const RaceGroup* foundIn = nullptr;
};

struct ResolvedModelPathView {
  std::string_view path;  // into the scratch or the source path: valid until the next resolution
  bool reachedDefault;
  const RaceGroup* foundIn;  // as above
};

// Buffers kept from one resolution to the next and reused, so that a resolution allocates nothing
// once they have grown to the longest path. (The literals are not kept: each resolution descrambles
// its own, which fit in a string's own storage.)
struct ModelPathScratch {
  std::string query;   // the lowered presence query
  std::string result;  // the resolved path when it is not the source path itself
  std::vector<const RaceGroup*> visited;
};

// The groups a resolution for one sex asks, in order: the group, then its fallbacks for that sex,
// until `probe` (bool(const RaceGroup&, const std::string& folder)) accepts a group's folder, which
// group is returned, or the chain ends, which returns null: at a null fallback, the default group,
// or a group already visited on this walk (a cycle left by a redefinition). `visited` ends holding
// the groups asked. The resolution below walks with this; the preview walks with a probe that
// records each key it asks about.
template <class Probe>
const RaceGroup* WalkFallbackChain(std::vector<const RaceGroup*>& visited, const RaceGroup& group, Sex sex,
                                   Probe&& probe) {
  visited.clear();
  const RaceGroup* current = &group;
  for (;;) {
    visited.push_back(current);
    if (probe(*current, FolderFor(*current, sex))) return current;
    const RaceGroup* next = FallbackFor(*current, sex);
    if (next == nullptr || IsDefaultGroup(*next) || std::find(visited.begin(), visited.end(), next) != visited.end())
      return nullptr;
    current = next;
  }
}

// A null fallback, the default group, or a group already visited on this walk (a cycle left by a redefinition) ends
// the chain at the default group. There, a source path holding "_1" + mesh extension with the
// paired flag set gets the character before its last "." turned into "0".
ResolvedModelPathView ResolveVariantModelPath(ModelPathScratch& scratch, const RaceGroup& group, Sex sex,
                                              std::string_view sourcePath, std::uint8_t pairedFlag);

// The same for a single question, with a scratch of its own.
ResolvedModelPath ResolveVariantModelPath(const RaceGroup& group, Sex sex, std::string_view sourcePath,
                                          std::uint8_t pairedFlag);

}  // namespace rmf
