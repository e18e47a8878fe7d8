/*
 * Lists the meshes under the male and female folder of the race groups that are not default ones,
 * split into loose files and archives. IndexMeshes fills the asset index in a fixed order (reset,
 * loose scan, then the archives) and keeps its own list of keys per archive, so that a mesh can be
 * named with the archive it lies in. FolderMeshes then picks out the keys of one folder. The
 * groups must already be in g_raceGroups.
 */
#include "preview/runner/mesh_report.h"

#include <algorithm>
#include <map>
#include <set>

#include "assets/archive_list.h"
#include "assets/archive_reader.h"
#include "assets/asset_index.h"
#include "assets/asset_path.h"
#include "assets/loose_scan.h"
#include "assets/mod_archives.h"
#include "plugin/literals.h"
#include "setup/race_group.h"

namespace rmf::preview {
namespace {

// The archives the plugin reads, in its order: the setting's list, then each loaded file's own.
std::vector<std::string> ArchivePaths(const std::vector<std::string>& loadOrder,
                                      const std::optional<std::string>& archiveList) {
  std::vector<std::string> paths;
  if (archiveList) paths = SplitArchiveList(*archiveList);
  for (const std::string& file : loadOrder) AppendModArchives(file, paths);
  return paths;
}

// The meshes a presence query for this folder can find: keys below "<meshes>\<folder>\", as the
// model path resolution asks for them.
Json FolderMeshes(const std::string& folder, const std::vector<std::string>& sortedLooseKeys,
                  const std::map<std::string, std::vector<std::string>>& archiveKeys) {
  std::string prefix;
  // The empty file name leaves only the start that the folder's keys share.
  MakeMeshQuery(prefix, DescrambleLiteral(lit::kMeshFolder), folder, "");
  Json loose = Json::array();
  for (auto it = std::lower_bound(sortedLooseKeys.begin(), sortedLooseKeys.end(), prefix);
       it != sortedLooseKeys.end() && it->starts_with(prefix); ++it)
    loose.push_back(GameText(*it));
  Json archived = Json::object();
  for (const auto& [archive, keys] : archiveKeys) {
    Json found = Json::array();
    for (const std::string& key : keys) {
      // archiveKeys holds all entries of a readable archive, so a key must also be in the index to
      // count. One that lies in two archives is listed under both.
      if (key.starts_with(prefix) && g_archiveFileIndex.count(key) != 0) found.push_back(GameText(key));
    }
    if (!found.empty()) archived[GameText(archive)] = std::move(found);
  }
  return Json{{"folder", GameText(folder)}, {"loose", std::move(loose)}, {"archives", std::move(archived)}};
}

}  // namespace

Json IndexMeshes(const std::vector<std::string>& loadOrder, const std::optional<std::string>& archiveList,
                 std::vector<std::string>& problems) {
  ResetAssetIndex();
  ScanLooseFiles();

  Json archives = Json::array();
  std::map<std::string, std::vector<std::string>> archiveKeys;
  GroupFolderMatcher groupFolders;
  for (const std::string& path : ArchivePaths(loadOrder, archiveList)) {
    const ArchiveListing listing = ReadArchiveListing(path);
    archives.push_back(Json{
        {"path", GameText(path)}, {"status", ArchiveStatusText(listing.status)}, {"meshes", listing.entries.size()}});
    // The archive is already listed with its status. It adds no keys, and the remaining archives
    // are still read.
    if (listing.status != ArchiveStatus::kOk) {
      problems.push_back(GameText(path) + ": " + ArchiveStatusText(listing.status) + "; its meshes are not used");
      continue;
    }
    IndexArchiveEntries(listing.entries, groupFolders);
    std::vector<std::string>& keys = archiveKeys[path];
    for (const std::string& entry : listing.entries) keys.push_back(KeyFromArchiveEntry(entry));
  }

  // The index is hashed; the report lists a folder's meshes in order.
  std::vector<std::string> sortedLooseKeys(g_looseFileIndex.begin(), g_looseFileIndex.end());
  std::sort(sortedLooseKeys.begin(), sortedLooseKeys.end());
  Json groups = Json::array();
  for (const auto& [name, group] : g_raceGroups) {
    if (IsDefaultGroup(group)) continue;
    groups.push_back(Json{{"group", GameText(name)},
                          {"male", FolderMeshes(group.maleFolder, sortedLooseKeys, archiveKeys)},
                          {"female", FolderMeshes(group.femaleFolder, sortedLooseKeys, archiveKeys)}});
  }
  return Json{{"archives", std::move(archives)}, {"groups", std::move(groups)}};
}

}  // namespace rmf::preview
