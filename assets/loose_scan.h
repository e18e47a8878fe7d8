// Records every loose file below the race groups' folders in g_looseFileIndex.
#pragma once

#include <cstddef>

#include "assets/directory_listing.h"

namespace rmf {

// Directories open at once on the walk, the group folder included: files up to this many folders
// below a group folder, less one, are found; deeper ones are not.
inline constexpr std::size_t kLooseScanDepth = 64;

// For each group of g_raceGroups but the default group, walks <data>/<meshes>/<folder> (male, then
// female) relative to the current directory. Keys: the walk's path ("/"-joined), A-Z lowered, the
// leading data folder name and separator dropped, slashes turned into backslashes. Directories
// are not recorded. Links to directories (what the platform reports for the entry: a reparse point
// on Windows) are neither recorded nor entered; a directory already open on the walk path is not
// entered again, whatever leads to it; the walk does not descend below a fixed depth; and the whole
// scan stops after a fixed budget of entries, keeping what it found. A folder that escapes the
// mesh folder is not walked. Unreadable directories are skipped. Never throws.
void ScanLooseFiles();

// The same scan with another entry budget and directory lister (tests show the budget with a
// small one, and the guard by directory identity with a lister that reports no links).
void ScanLooseFiles(std::size_t entryBudget, DirectoryLister list);

}  // namespace rmf
