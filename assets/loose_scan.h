// Records every loose file below the race groups' folders in g_looseFileIndex.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "assets/directory_listing.h"

namespace rmf {

// Entries (files, folders, links) the whole scan visits at most, over all groups, so that whatever
// a data folder holds the setup ends, with at most about 100 MB of keys (a key costs about 100
// bytes). Real group folders are far below it: each holds the meshes of one set of races, and the
// heavy benchmark's 40 group folders hold about 40,000 entries in all; a million is the whole mesh
// folder of a very large load order, walked several times over.
inline constexpr std::size_t kLooseScanEntryBudget = 1'000'000;

// Directories open at once on the walk, the group folder included: files up to this many folders
// below a group folder, less one, are found; deeper ones are not.
inline constexpr std::size_t kLooseScanDepth = 64;

// Walks <data>/<meshes>/<folder> for each folder in order, relative to the current directory. Keys: the walk's path
// ("/"-joined), A-Z lowered, the leading data folder name and separator dropped, slashes turned into backslashes.
// Directories are not recorded. Links to directories (what the platform reports for the entry: a reparse point on
// Windows) are neither recorded nor entered; a directory already open on the walk path is not entered again, whatever
// leads to it; the walk does not descend below a fixed depth; and the whole scan stops after a fixed budget of entries,
// keeping what it found. A folder that escapes the mesh folder is not walked. Unreadable directories are skipped. Never
// throws. Directories are the same when their file index and volume agree; the volume is read only when the index does.
// The scan. Tests pass another entry budget, directory lister or volume reader (the budget with a
// small one, the guard by directory identity with a lister that reports no links, two volumes that
// reuse a file index with a fake reader); the preview lists with a lister that notes the links it
// meets.
void ScanLooseFiles(const std::vector<std::string>& folders, std::size_t entryBudget = kLooseScanEntryBudget,
                    DirectoryLister list = &ListDirectory, VolumeReader volumeOf = &ReadVolumeSerial);

}  // namespace rmf
