#include "assets/loose_scan.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/asset_index.h"
#include "assets/asset_path.h"
#include "assets/directory_listing.h"
#include "assets/narrow_path.h"
#include "plugin/literals.h"
#include "setup/race_group.h"

namespace rmf {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kDataFolderLength = sizeof(lit::kDataFolder.bytes);
// Entries (files, folders, links) the whole scan visits at most, over all groups, so that whatever
// a data folder holds the setup ends, with at most about 100 MB of keys (a key costs about 100
// bytes). Real group folders are far below it: each holds the meshes of one set of races, and the
// heavy benchmark's 40 group folders hold about 40,000 entries in all; a million is the whole mesh
// folder of a very large load order, walked several times over.
constexpr std::size_t kEntryBudget = 1'000'000;

struct ScanLimits {
  std::size_t entriesLeft;
  DirectoryLister list;
};

void RecordLooseFile(std::string walkPath) {
  g_looseFileIndex.insert(KeyFromWalkPath(std::move(walkPath), kDataFolderLength));
}

std::string ChildPath(const std::string& parent, const fs::path& name) {
  std::string path = parent;
  if (!path.empty() && path.back() != '/' && path.back() != ':') path += '/';
  path += NarrowFromPath(name);
  return path;
}

struct OpenDirectory {
  DirectoryListing listing;
  std::size_t next = 0;
  fs::path nativePath;
  std::string path;  // as the walk built it, "/"-separated
};

bool OnWalkPath(const std::vector<OpenDirectory>& open, const DirectoryIdentity& identity) {
  return std::any_of(open.begin(), open.end(),
                     [&](const OpenDirectory& directory) { return directory.listing.identity == identity; });
}

// Depth first, pre-order, with an explicit stack so that a failing directory only ends itself.
// Three guards keep the walk inside the tree and finite: it never enters an entry that reports
// itself a link, nor a directory already open on the walk path (a link the platform did not
// report), nor anything below kLooseScanDepth; and every entry costs one of the scan's budget.
void WalkAndRecord(const std::string& root, ScanLimits& limits) {
  std::vector<OpenDirectory> open(1);
  open.back().nativePath = PathFromNarrow(root);
  open.back().path = root;
  if (!limits.list(open.back().nativePath, limits.entriesLeft, open.back().listing)) return;
  while (!open.empty() && limits.entriesLeft > 0) {
    OpenDirectory& current = open.back();
    if (current.next == current.listing.entries.size()) {
      open.pop_back();
      continue;
    }
    const DirectoryEntry& entry = current.listing.entries[current.next++];
    --limits.entriesLeft;
    std::string childPath = ChildPath(current.path, entry.name);

    if (!entry.isDirectory) {
      RecordLooseFile(std::move(childPath));
    } else if (!entry.isLink && open.size() < kLooseScanDepth) {
      OpenDirectory child{{}, 0, current.nativePath / entry.name, std::move(childPath)};
      if (limits.list(child.nativePath, limits.entriesLeft, child.listing) &&
          !OnWalkPath(open, child.listing.identity)) {
        open.push_back(std::move(child));
      }
    }
  }
}

void ScanFolder(const std::string& meshRoot, const std::string& folder, ScanLimits& limits) {
  if (EscapesBaseFolder(folder)) return;
  try {
    std::string root = meshRoot + folder;
    if (PathTooLongToOpen(root)) return;  // the walk would find nothing
    ToSlashes(root);
    WalkAndRecord(root, limits);
  } catch (...) {
    // Out of memory or an odd answer from the file system: keep what was found, go on.
  }
}

}  // namespace

void ScanLooseFiles() { ScanLooseFiles(kEntryBudget, &ListDirectory); }

void ScanLooseFiles(std::size_t entryBudget, DirectoryLister list) {
  try {
    ScanLimits limits{entryBudget, list};
    const std::string defaultName = DescrambleLiteral(lit::kDefaultGroup);
    const std::string meshRoot =
        DescrambleLiteral(lit::kDataFolder) + '\\' + DescrambleLiteral(lit::kMeshFolder) + '\\';
    for (const auto& [name, group] : g_raceGroups) {
      if (limits.entriesLeft == 0) break;  // the budget ends the whole scan, keeping what was found
      if (name == defaultName) continue;
      ScanFolder(meshRoot, group.maleFolder, limits);
      ScanFolder(meshRoot, group.femaleFolder, limits);
    }
  } catch (...) {
    // Nothing leaves the scan.
  }
}

}  // namespace rmf
