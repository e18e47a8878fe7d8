#include "assets/archive_list.h"

#include <algorithm>
#include <cstdint>

#include "assets/asset_index.h"
#include "assets/asset_path.h"
#include "host/literals.h"

namespace rmf {
namespace {

std::string_view TrimSpaces(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  // Empty or all-space text stops here, as substr would throw on npos.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

GroupFolderMatcher BuildGroupFolderMatcher(const std::vector<std::string>& groupFolders, std::size_t longestEntry) {
  GroupFolderMatcher built;
  // Stays at this value when no folder is left out, so no later entry forces a rebuild.
  built.shortestLeftOut = SIZE_MAX;
  std::vector<std::string_view> folders;
  const auto take = [&](const std::string& folder) {
    if (folder.size() <= longestEntry) {
      folders.push_back(folder);
    } else {
      built.shortestLeftOut = std::min(built.shortestLeftOut, folder.size());
    }
  };
  for (const std::string& folder : groupFolders) take(folder);
  built.matcher = BuildFolderMatcher(std::move(folders));
  return built;
}

}  // namespace

std::vector<std::string> SplitArchiveList(std::string_view settingValue) {
  const std::string prefix = DescrambleLiteral(lit::kDataFolder) + '\\';
  std::vector<std::string> paths;
  for (;;) {
    const std::size_t comma = settingValue.find(',');
    // The last piece has no comma, and substr up to npos then takes the rest. An empty setting
    // still gives one path, the bare prefix.
    paths.push_back(prefix + std::string(TrimSpaces(settingValue.substr(0, comma))));
    if (comma == std::string_view::npos) return paths;
    settingValue.remove_prefix(comma + 1);
  }
}

std::string ArchivePatternForMod(std::string_view modFileName) {
  const std::size_t dot = modFileName.rfind('.');
  return std::string(modFileName.substr(0, dot)) + '*' + DescrambleLiteral(lit::kArchiveExtension);
}

void IndexArchiveEntries(const std::vector<std::string>& entries, const std::vector<std::string>& folders,
                         GroupFolderMatcher& matcher) {
  std::size_t longest = 0;
  for (const std::string& entry : entries) longest = std::max(longest, entry.size());
  // The initial 0 makes the first call build even without entries. With folders of 5 and 40 bytes
  // and a longest entry of 30, the 40-byte one waits until an entry of at least 40 arrives. The
  // new limit exceeds the old one, so a rebuild drops no folder.
  if (longest >= matcher.shortestLeftOut) matcher = BuildGroupFolderMatcher(folders, longest);
  for (const std::string& entry : entries) {
    if (!ContainsAnyFolder(matcher.matcher, entry)) continue;
    g_archiveFileIndex.insert(KeyFromArchiveEntry(entry));
  }
}

void IndexArchiveEntries(const std::vector<std::string>& entries, const std::vector<std::string>& folders) {
  GroupFolderMatcher matcher;
  IndexArchiveEntries(entries, folders, matcher);
}

}  // namespace rmf
