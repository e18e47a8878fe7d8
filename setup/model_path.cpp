#include "setup/model_path.h"

#include <algorithm>
#include <vector>

#include "assets/asset_index.h"
#include "plugin/literals.h"

namespace rmf {
namespace {

// The source addon's own mesh; a paired "_1" mesh falls back to its "0" sibling.
std::string DefaultModelPath(std::string_view sourcePath, std::uint8_t pairedFlag, const std::string& meshExtension) {
  const std::string marker = "_1" + meshExtension;
  if (pairedFlag == 0 || sourcePath.find(marker) == std::string_view::npos) return std::string(sourcePath);
  const std::size_t dot = sourcePath.rfind('.');  // exists: the marker holds one
  std::string result(sourcePath.substr(0, dot == 0 ? sourcePath.size() : dot - 1));
  if (!result.empty()) result += "0" + meshExtension;
  return result;
}

}  // namespace

ResolvedModelPath ResolveVariantModelPath(const RaceGroup& group, int sex, std::string_view sourcePath,
                                          std::uint8_t pairedFlag) {
  const bool male = sex == 0;
  const std::string meshFolder = DescrambleLiteral(lit::kMeshFolder);
  const std::string defaultName = DescrambleLiteral(lit::kDefaultGroup);
  std::vector<const RaceGroup*> visited;
  const RaceGroup* current = &group;
  for (;;) {
    visited.push_back(current);
    const std::string& folder = male ? current->maleFolder : current->femaleFolder;
    std::string candidate;
    candidate.reserve(folder.size() + 1 + sourcePath.size());
    candidate.append(folder).append(1, '\\').append(sourcePath);
    if (MeshPresent(meshFolder + '\\' + candidate)) return {std::move(candidate), false};

    const RaceGroup* next = male ? current->maleFallback : current->femaleFallback;
    if (next == nullptr || next->name == defaultName || std::find(visited.begin(), visited.end(), next) != visited.end())
      return {DefaultModelPath(sourcePath, pairedFlag, DescrambleLiteral(lit::kMeshExtension)), true};
    current = next;
  }
}

}  // namespace rmf
