#include "assets/archive_list.h"

#include <algorithm>
#include <cstdint>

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

GroupFolderMatcher BuildGroupFolderMatcher(const RaceGroupMap& groups, std::size_t longestEntry) {
  const std::string defaultName = DescrambleLiteral(lit::kDefaultGroup);
  GroupFolderMatcher built;
  built.shortestLeftOut = SIZE_MAX;
  std::vector<std::string_view> folders;
  const auto take = [&](const std::string& folder) {
    if (folder.size() <= longestEntry) {
      folders.push_back(folder);
    } else {
      built.shortestLeftOut = std::min(built.shortestLeftOut, folder.size());
    }
  };
  for (const auto& [name, group] : groups) {
    if (name == defaultName) continue;
    take(group.maleFolder);
    take(group.femaleFolder);
  }
  built.matcher = BuildFolderMatcher(std::move(folders));
  return built;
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

void IndexArchiveEntries(const std::vector<std::string>& entries, GroupFolderMatcher& groupFolders) {
  std::size_t longest = 0;
  for (const std::string& entry : entries) longest = std::max(longest, entry.size());
  if (longest >= groupFolders.shortestLeftOut) groupFolders = BuildGroupFolderMatcher(g_raceGroups, longest);
  for (const std::string& entry : entries) {
    if (!ContainsAnyFolder(groupFolders.matcher, entry)) continue;
    g_archiveFileIndex.insert(KeyFromArchiveEntry(entry));
  }
}

void IndexArchiveEntries(const std::vector<std::string>& entries) {
  GroupFolderMatcher groupFolders;
  IndexArchiveEntries(entries, groupFolders);
}

}  // namespace rmf
