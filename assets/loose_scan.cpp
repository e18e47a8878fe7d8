#include "assets/loose_scan.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "assets/asset_index.h"
#include "assets/asset_path.h"
#include "assets/narrow_path.h"
#include "plugin/literals.h"
#include "setup/race_group.h"

namespace rmf {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxWalkDepth = 64;
// The data folder name and the separator after it.
constexpr std::size_t kDataPrefixLength = 5;
constexpr auto kWalkOptions = fs::directory_options::skip_permission_denied;

void RecordLooseFile(std::string walkPath) {
  LowerAsciiInPlace(walkPath);
  walkPath.erase(0, kDataPrefixLength);
  ToBackslashes(walkPath);
  g_looseFileIndex.insert(std::move(walkPath));
}

std::string ChildPath(const std::string& parent, const fs::path& child) {
  std::string path = parent;
  if (!path.empty() && path.back() != '/' && path.back() != ':') path += '/';
  path += NarrowFromPath(child.filename());
  return path;
}

struct OpenDirectory {
  fs::directory_iterator entries;
  std::string path;  // as the walk built it, "/"-separated
};

// Depth first, pre-order, with an explicit stack so that a failing directory only ends itself.
void WalkAndRecord(const std::string& root) {
  std::error_code error;
  fs::directory_iterator first(PathFromNarrow(root), kWalkOptions, error);
  if (error) return;
  std::vector<OpenDirectory> open;
  open.push_back({std::move(first), root});
  while (!open.empty()) {
    OpenDirectory& current = open.back();
    if (current.entries == fs::directory_iterator()) {
      open.pop_back();
      continue;
    }
    const fs::path entryPath = current.entries->path();
    // One status query per entry: for anything but a link, its own status is the status the walk
    // needs; only a link (or an entry whose own status failed) is asked again, through the link.
    std::error_code linkError;
    const fs::file_status own = current.entries->symlink_status(linkError);
    const bool isLink = !linkError && fs::is_symlink(own);
    std::error_code statusError;
    const bool isDirectory = fs::is_directory(isLink || linkError ? current.entries->status(statusError) : own);
    std::string childPath = ChildPath(current.path, entryPath);

    current.entries.increment(error);
    if (error) current.entries = fs::directory_iterator();  // the rest of this directory is lost

    if (!isDirectory) {
      RecordLooseFile(std::move(childPath));
    } else if (!isLink && open.size() < kMaxWalkDepth) {
      fs::directory_iterator child(entryPath, kWalkOptions, error);
      if (!error) open.push_back({std::move(child), std::move(childPath)});
    }
  }
}

void ScanFolder(const std::string& meshRoot, const std::string& folder) {
  if (EscapesBaseFolder(folder)) return;
  try {
    std::string root = meshRoot + folder;
    if (PathTooLongToOpen(root)) return;  // the walk would find nothing
    ToSlashes(root);
    WalkAndRecord(root);
  } catch (...) {
    // Out of memory or an odd answer from the file system: keep what was found, go on.
  }
}

}  // namespace

void ScanLooseFiles() {
  try {
    const std::string defaultName = DescrambleLiteral(lit::kDefaultGroup);
    const std::string meshRoot =
        DescrambleLiteral(lit::kDataFolder) + '\\' + DescrambleLiteral(lit::kMeshFolder) + '\\';
    for (const auto& [name, group] : g_raceGroups) {
      if (name == defaultName) continue;
      ScanFolder(meshRoot, group.maleFolder);
      ScanFolder(meshRoot, group.femaleFolder);
    }
  } catch (...) {
    // Nothing leaves the scan.
  }
}

}  // namespace rmf
