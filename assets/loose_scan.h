// Records every loose file below the race groups' folders in g_looseFileIndex.
#pragma once

namespace rmf {

// For each group of g_raceGroups but the default group, walks <data>/<meshes>/<folder> (male, then
// female) relative to the current directory. Keys: the walk's path ("/"-joined), A-Z lowered, the
// leading data folder name and separator dropped, slashes turned into backslashes. Directories
// are not recorded; links to directories are listed but not entered (no cycles), and the walk
// stops descending below a fixed depth as a guard against link kinds the platform does not report
// as links. A folder that escapes the mesh folder is not walked. Unreadable directories are
// skipped. Never throws.
void ScanLooseFiles();

}  // namespace rmf
