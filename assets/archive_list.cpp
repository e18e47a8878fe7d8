#include "assets/archive_list.h"

#include "assets/asset_index.h"
#include "assets/asset_path.h"
#include "plugin/literals.h"

namespace rmf {
namespace {

std::string_view TrimSpaces(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::vector<std::string> SplitArchiveList(std::string_view settingValue) {
  const std::string prefix = DescrambleLiteral(lit::kDataFolder) + '\\';
  std::vector<std::string> paths;
  for (;;) {
    const std::size_t comma = settingValue.find(',');
    paths.push_back(prefix + std::string(TrimSpaces(settingValue.substr(0, comma))));
    if (comma == std::string_view::npos) return paths;
    settingValue.remove_prefix(comma + 1);
  }
}

std::string ArchivePatternForMod(std::string_view modFileName) {
  const std::size_t dot = modFileName.rfind('.');
  return std::string(modFileName.substr(0, dot)) + '*' + DescrambleLiteral(lit::kArchiveExtension);
}

FolderMatcher BuildGroupFolderMatcher(const RaceGroupMap& groups) {
  const std::string defaultName = DescrambleLiteral(lit::kDefaultGroup);
  std::vector<std::string_view> folders;
  for (const auto& [name, group] : groups) {
    if (name == defaultName) continue;
    folders.push_back(group.maleFolder);
    folders.push_back(group.femaleFolder);
  }
  return BuildFolderMatcher(folders);
}

void IndexArchiveEntries(const std::vector<std::string>& entries, const FolderMatcher& groupFolders) {
  for (const std::string& entry : entries) {
    if (!ContainsAnyFolder(groupFolders, entry)) continue;
    std::string key = entry;
    ToBackslashes(key);
    g_archiveFileIndex.insert(std::move(key));
  }
}

void IndexArchiveEntries(const std::vector<std::string>& entries) {
  IndexArchiveEntries(entries, BuildGroupFolderMatcher(g_raceGroups));
}

}  // namespace rmf
