#include "setup/model_path.h"

#include <algorithm>
#include <array>
#include <vector>

#include "assets/asset_index.h"
#include "assets/asset_path.h"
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

// The groups seen on one walk: chains are short, so the first few live on the stack.
class VisitedGroups {
 public:
  bool Contains(const RaceGroup* group) const {
    const std::size_t inline_ = std::min(count_, first_.size());
    return std::find(first_.begin(), first_.begin() + static_cast<std::ptrdiff_t>(inline_), group) !=
               first_.begin() + static_cast<std::ptrdiff_t>(inline_) ||
           std::find(more_.begin(), more_.end(), group) != more_.end();
  }
  void Add(const RaceGroup* group) {
    if (count_ < first_.size()) {
      first_[count_] = group;
    } else {
      more_.push_back(group);
    }
    ++count_;
  }

 private:
  std::array<const RaceGroup*, 8> first_{};
  std::size_t count_ = 0;
  std::vector<const RaceGroup*> more_;
};

}  // namespace

ResolvedModelPath ResolveVariantModelPath(const RaceGroup& group, int sex, std::string_view sourcePath,
                                          std::uint8_t pairedFlag) {
  const bool male = sex == 0;
  const std::string meshFolder = DescrambleLiteral(lit::kMeshFolder);
  const std::string defaultName = DescrambleLiteral(lit::kDefaultGroup);
  // One lowered query buffer for the whole walk: "<mesh folder>\<folder>\<source path>". Only the
  // folder part changes from group to group; the presence lookup takes it without a copy.
  std::string query;
  VisitedGroups visited;
  const RaceGroup* current = &group;
  for (;;) {
    visited.Add(current);
    const std::string& folder = male ? current->maleFolder : current->femaleFolder;
    MakeMeshQuery(query, meshFolder, folder, sourcePath);
    if (MeshPresentLowered(query)) {
      std::string candidate;
      candidate.reserve(folder.size() + 1 + sourcePath.size());
      candidate.append(folder).append(1, '\\').append(sourcePath);
      return {std::move(candidate), false, current};
    }

    const RaceGroup* next = male ? current->maleFallback : current->femaleFallback;
    if (next == nullptr || next->name == defaultName || visited.Contains(next))
      return {DefaultModelPath(sourcePath, pairedFlag, DescrambleLiteral(lit::kMeshExtension)), true, nullptr};
    current = next;
  }
}

}  // namespace rmf
