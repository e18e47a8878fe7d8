#include "preview/mesh_report.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "assets/archive_list.h"
#include "assets/archive_reader.h"
#include "assets/asset_index.h"
#include "assets/asset_path.h"
#include "assets/loose_scan.h"
#include "assets/narrow_path.h"
#include "host/literals.h"
#include "preview/report_values.h"
#include "setup/directive_parser.h"
#include "setup/offline_state.h"
#include "setup/race_group.h"

namespace rmf::preview {
namespace {

// The directory links the loose scan met and did not enter, as "/"-separated paths. The scan takes
// a plain function as its lister, so the one the preview hands it notes them here.
std::vector<std::string> g_skippedLinks;

bool ListNotingLinks(const std::filesystem::path& directory, std::size_t maxEntries, DirectoryListing& listing) {
  const bool listed = ListDirectory(directory, maxEntries, listing);
  for (const DirectoryEntry& entry : listing.entries) {
    if (!entry.isDirectory || !entry.isLink) continue;
    std::string path = NarrowFromPath(directory / entry.name);
    ToSlashes(path);
    g_skippedLinks.push_back(std::move(path));
  }
  return listed;
}

struct FolderContext {
  const std::vector<std::string>& sortedLooseKeys;
  const std::map<std::string, std::vector<std::string>>& archiveKeys;  // every entry of each archive read
  const std::vector<std::string>& groupPrefixes;                       // "<meshes>\<folder>\" of every group
};

bool EndsInSeparator(const std::string& folder) {
  return !folder.empty() && (folder.back() == '\\' || folder.back() == '/');
}

// Archived keys that begin with "<meshes>\<folder>" continued by more of a folder name, under a
// folder that no group names: the archive index holds them, as they contain the folder, but no
// model path query reaches them. Gives the longer folder names.
std::set<std::string> LongerFolderNames(const std::string& prefix, const FolderContext& context) {
  const std::string stem = prefix.substr(0, prefix.size() - 1);  // without its separator
  std::set<std::string> names;
  for (const auto& [archive, keys] : context.archiveKeys) {
    for (const std::string& key : keys) {
      if (!key.starts_with(stem) || key.size() == stem.size() || key[stem.size()] == '\\') continue;
      if (offline::ArchivedFiles().count(key) == 0) continue;
      const bool reached = std::any_of(context.groupPrefixes.begin(), context.groupPrefixes.end(),
                                       [&](const std::string& group) { return key.starts_with(group); });
      if (reached) continue;
      const std::size_t meshFolderEnd = key.find('\\');
      const std::size_t end = key.find('\\', stem.size());
      names.insert(key.substr(meshFolderEnd + 1, (end == std::string::npos ? key.size() : end) - meshFolderEnd - 1));
    }
  }
  return names;
}

// What the report counts as a mesh: a file whose name ends in ".nif", the game's mesh format. A
// model path could name any file, but a readme or a texture below a group folder is no mesh an
// author meant for a variant.
bool IsMesh(std::string_view key) {
  constexpr std::string_view kMeshExtension = ".nif";
  return key.size() >= kMeshExtension.size() &&
         EqualIgnoringAsciiCase(key.substr(key.size() - kMeshExtension.size()), kMeshExtension);
}

// The meshes a presence query for this folder can find: keys below "<meshes>\<folder>\", as the
// model path resolution asks for them; and what keeps the author's meshes from the plugin.
FolderMeshes MeshesOfFolder(const std::string& folder, const char* sex, const FolderContext& context) {
  FolderMeshes meshes;
  if (folder == kPlaceholderFolder) {
    meshes.placeholder = true;
    return meshes;
  }
  meshes.folder = GameText(folder);
  std::string prefix;
  MakeMeshQuery(prefix, DescrambleLiteral(lit::kMeshFolder), folder, "");
  for (auto it = std::lower_bound(context.sortedLooseKeys.begin(), context.sortedLooseKeys.end(), prefix);
       it != context.sortedLooseKeys.end() && it->starts_with(prefix); ++it) {
    if (IsMesh(*it)) {
      meshes.loose.push_back(GameText(*it));
    } else {
      ++meshes.otherFiles;
    }
  }
  for (const auto& [archive, keys] : context.archiveKeys) {
    std::vector<std::string> found;
    for (const std::string& key : keys) {
      if (!key.starts_with(prefix) || offline::ArchivedFiles().count(key) == 0) continue;
      if (IsMesh(key)) {
        found.push_back(GameText(key));
      } else {
        ++meshes.otherFiles;
      }
    }
    if (found.empty()) continue;
    // Two archives whose names read the same share an entry, as keys of the JSON object do.
    std::string name = GameText(archive);
    const auto same = std::find_if(meshes.archives.begin(), meshes.archives.end(),
                                   [&](const auto& entry) { return entry.first == name; });
    if (same != meshes.archives.end()) {
      same->second = std::move(found);
    } else {
      meshes.archives.emplace_back(std::move(name), std::move(found));
    }
  }

  const std::string shown = "the " + std::string(sex) + " folder '" + GameText(folder) + "'";
  std::vector<std::string>& warnings = meshes.warnings;
  if (meshes.archives.empty() && !EndsInSeparator(folder)) {
    const std::set<std::string> longer = LongerFolderNames(prefix, context);
    for (const std::string& name : longer) {
      warnings.push_back(shown + " matches archived meshes only as the start of the longer folder name '" +
                         GameText(name) + "': the plugin indexes them, but no model path reaches them; name '" +
                         GameText(name) + "' in the block, or move the meshes to meshes\\" + GameText(folder) + "\\");
    }
    if (meshes.loose.empty() && longer.empty()) {
      warnings.push_back(shown +
                         " holds no mesh, loose or in an archive the game reads: every model of this sex "
                         "comes from the fallback; put the meshes in Data\\meshes\\" +
                         GameText(folder) + "\\ or in an archive the game loads");
    }
  }
  std::string root = DescrambleLiteral(lit::kDataFolder) + "/" + DescrambleLiteral(lit::kMeshFolder) + "/" + folder;
  ToSlashes(root);
  for (const std::string& link : g_skippedLinks) {
    if (link.size() > root.size() && link[root.size()] == '/' &&
        EqualIgnoringAsciiCase(std::string_view(link).substr(0, root.size()), root)) {
      warnings.push_back(shown + " holds the directory link '" + GameText(link) +
                         "': the plugin never enters links, so the meshes behind it are not found; copy them into "
                         "the folder instead");
    }
  }
  return meshes;
}

// What reading an archive gave, with a file that is not there or is a folder told apart from one
// that cannot be read.
std::string ArchiveStatusOf(const std::string& path, ArchiveStatus status) {
  if (status != ArchiveStatus::kUnreadable) return ArchiveStatusText(status);
  std::error_code error;
  const std::filesystem::file_status file = std::filesystem::status(PathFromNarrow(path), error);
  if (!std::filesystem::exists(file)) return "not found in Data";
  if (std::filesystem::is_directory(file)) return "a folder, not an archive file";
  return ArchiveStatusText(status);
}

}  // namespace

MeshesSection IndexMeshes(const std::vector<std::string>& archivePaths, std::vector<std::string>& problems,
                          ArchivesOfKey& archivesOfKey) {
  offline::ClearAssetIndex();
  g_skippedLinks.clear();
  const std::vector<std::string> groupFolders = GroupMeshFolders(offline::RaceGroups());
  ScanLooseFiles(groupFolders, kLooseScanEntryBudget, &ListNotingLinks);

  MeshesSection section;
  std::map<std::string, std::vector<std::string>> archiveKeys;
  GroupFolderMatcher matcher;
  std::vector<std::string> seen;
  for (const std::string& path : archivePaths) {
    // The plugin reads an archive that two rules name twice, to the same index: shown once.
    if (std::any_of(seen.begin(), seen.end(), [&](const std::string& other) {
          return other.size() == path.size() && EqualIgnoringAsciiCase(other, path);
        }))
      continue;
    seen.push_back(path);
    const ArchiveListing listing = ReadArchiveListing(path);
    const std::string status = ArchiveStatusOf(path, listing.status);
    section.archives.push_back(ArchiveRead{GameText(path), status, listing.entries.size()});
    if (listing.status != ArchiveStatus::kOk) {
      problems.push_back(GameText(path) + ": " + status + "; its meshes are not used");
      continue;
    }
    IndexArchiveEntries(listing.entries, groupFolders, matcher);
    std::vector<std::string>& keys = archiveKeys[path];
    for (const std::string& entry : listing.entries) {
      keys.push_back(KeyFromArchiveEntry(entry));
      if (offline::ArchivedFiles().count(keys.back()) != 0) archivesOfKey[keys.back()].push_back(GameText(path));
    }
  }

  // The index is hashed; the report lists a folder's meshes in order.
  std::vector<std::string> sortedLooseKeys(offline::LooseFiles().begin(), offline::LooseFiles().end());
  std::sort(sortedLooseKeys.begin(), sortedLooseKeys.end());
  std::vector<std::string> groupPrefixes;
  for (const std::string& folder : groupFolders) {
    MakeMeshQuery(groupPrefixes.emplace_back(), DescrambleLiteral(lit::kMeshFolder), folder, "");
  }
  const FolderContext context{sortedLooseKeys, archiveKeys, groupPrefixes};
  for (const auto& [name, group] : offline::RaceGroups()) {
    if (IsDefaultGroup(group)) continue;
    section.groups.push_back(GroupMeshes{GameText(name), MeshesOfFolder(group.maleFolder, "male", context),
                                         MeshesOfFolder(group.femaleFolder, "female", context)});
  }
  return section;
}

}  // namespace rmf::preview
