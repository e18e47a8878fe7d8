#include "setup/model_path.h"

#include "assets/asset_index.h"
#include "assets/asset_path.h"
#include "host/literals.h"

namespace rmf {
namespace {

// The source addon's own mesh; a paired "_1" mesh falls back to its "0" sibling.
std::string_view DefaultModelPath(std::string& result, std::string_view sourcePath, std::uint8_t pairedFlag) {
  if (pairedFlag == 0) return sourcePath;
  // Descrambled for this use only, like every literal; short enough to stay in the string itself.
  const std::string meshExtension = DescrambleLiteral(lit::kMeshExtension);
  if (sourcePath.find("_1" + meshExtension) == std::string_view::npos) return sourcePath;
  const std::size_t dot = sourcePath.rfind('.');  // exists: the marker holds one
  result.assign(sourcePath.substr(0, dot == 0 ? sourcePath.size() : dot - 1));
  if (!result.empty()) result.append(1, '0').append(meshExtension);
  return result;
}

}  // namespace

ResolvedModelPathView ResolveVariantModelPath(ModelPathScratch& scratch, const RaceGroup& group, Sex sex,
                                              std::string_view sourcePath, std::uint8_t pairedFlag) {
  // Descrambled anew for each resolution: it fits in a string's own storage, so no allocation.
  const std::string meshFolder = DescrambleLiteral(lit::kMeshFolder);
  const RaceGroup* foundIn =
      WalkFallbackChain(scratch.visited, group, sex, [&](const RaceGroup&, const std::string& folder) {
        // "<mesh folder>\<folder>\<source path>" lowered; only the folder part changes along the chain.
        MakeMeshQuery(scratch.query, meshFolder, folder, sourcePath);
        return MeshPresentLowered(scratch.query);
      });
  if (foundIn == nullptr) return {DefaultModelPath(scratch.result, sourcePath, pairedFlag), true, nullptr};
  scratch.result.assign(FolderFor(*foundIn, sex)).append(1, '\\').append(sourcePath);
  return {scratch.result, false, foundIn};
}

ResolvedModelPath ResolveVariantModelPath(const RaceGroup& group, Sex sex, std::string_view sourcePath,
                                          std::uint8_t pairedFlag) {
  ModelPathScratch scratch;
  const ResolvedModelPathView resolved = ResolveVariantModelPath(scratch, group, sex, sourcePath, pairedFlag);
  return {std::string(resolved.path), resolved.reachedDefault, resolved.foundIn};
}

}  // namespace rmf
