/*
 * Flattens the warnings scattered over the directives and meshes sections into one list, adding to
 * each a text that says where it arose.
 */
#include "preview/warning_list.h"

#include <string>

namespace rmf::preview {

// The order is fixed by the loops: unread files, then each mod's own warnings followed by those of
// its blocks, then fallback cycles, then meshes.
std::vector<Warning> CollectWarnings(const DirectivesSection& directives, const MeshesSection& meshes) {
  std::vector<Warning> list;
  for (const UnreadFile& file : directives.unreadFiles) list.push_back({file.file, file.warning});
  for (const DirectiveMod& mod : directives.mods) {
    for (const std::string& warning : mod.warnings) list.push_back({mod.file, warning});
    for (const DirectiveBlock& block : mod.blocks) {
      for (const std::string& warning : block.warnings)
        list.push_back({mod.file + ", block '" + block.definition.group + "'", warning});
    }
  }
  for (const FallbackCycle& cycle : directives.fallbackCycles)
    list.push_back({"group '" + cycle.group + "'", cycle.warning});
  for (const GroupMeshes& group : meshes.groups) {
    // Pairs a label with a pointer, so both folders share one loop without being copied; male
    // warnings come first.
    for (const auto& [sex, folder] : {std::pair("male", &group.male), std::pair("female", &group.female)}) {
      for (const std::string& warning : folder->warnings)
        list.push_back({"group '" + group.group + "', " + sex + " meshes", warning});
    }
  }
  return list;
}

}  // namespace rmf::preview
