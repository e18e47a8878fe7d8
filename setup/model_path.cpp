#include "setup/model_path.h"

#include <algorithm>

#include "assets/asset_index.h"
#include "assets/asset_path.h"
#include "plugin/literals.h"

namespace rmf {
namespace {

// The source addon's own mesh; a paired "_1" mesh falls back to its "0" sibling.
std::string_view DefaultModelPath(ModelPathScratch& scratch, std::string_view sourcePath, std::uint8_t pairedFlag) {
  if (pairedFlag == 0 || sourcePath.find(scratch.pairedMarker) == std::string_view::npos) return sourcePath;
  const std::size_t dot = sourcePath.rfind('.');  // exists: the marker holds one
  std::string& result = scratch.result;
  result.assign(sourcePath.substr(0, dot == 0 ? sourcePath.size() : dot - 1));
  if (!result.empty()) result.append(1, '0').append(scratch.meshExtension);
  return result;
}

}  // namespace

ModelPathScratch MakeModelPathScratch() {
  ModelPathScratch scratch;
  scratch.meshFolder = DescrambleLiteral(lit::kMeshFolder);
  scratch.meshExtension = DescrambleLiteral(lit::kMeshExtension);
  scratch.pairedMarker = "_1" + scratch.meshExtension;
  scratch.defaultGroupName = DescrambleLiteral(lit::kDefaultGroup);
  return scratch;
}

ResolvedModelPathView ResolveVariantModelPath(ModelPathScratch& scratch, const RaceGroup& group, int sex,
                                              std::string_view sourcePath, std::uint8_t pairedFlag) {
  const bool male = sex == 0;
  scratch.visited.clear();
  const RaceGroup* current = &group;
  for (;;) {
    scratch.visited.push_back(current);
    const std::string& folder = male ? current->maleFolder : current->femaleFolder;
    // "<mesh folder>\<folder>\<source path>" lowered; only the folder part changes along the chain.
    MakeMeshQuery(scratch.query, scratch.meshFolder, folder, sourcePath);
    if (MeshPresentLowered(scratch.query)) {
      scratch.result.assign(folder).append(1, '\\').append(sourcePath);
      return {scratch.result, false};
    }

    const RaceGroup* next = male ? current->maleFallback : current->femaleFallback;
    if (next == nullptr || next->name == scratch.defaultGroupName ||
        std::find(scratch.visited.begin(), scratch.visited.end(), next) != scratch.visited.end())
      return {DefaultModelPath(scratch, sourcePath, pairedFlag), true};
    current = next;
  }
}

ResolvedModelPath ResolveVariantModelPath(const RaceGroup& group, int sex, std::string_view sourcePath,
                                          std::uint8_t pairedFlag) {
  ModelPathScratch scratch = MakeModelPathScratch();
  const ResolvedModelPathView resolved = ResolveVariantModelPath(scratch, group, sex, sourcePath, pairedFlag);
  return {std::string(resolved.path), resolved.reachedDefault};
}

}  // namespace rmf
