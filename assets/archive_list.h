// Which archives are read, and which of their entries enter the archive index.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "assets/folder_matcher.h"

namespace rmf {

// The archive paths named by the archive-list setting's value: each ","-separated piece, trimmed
// of spaces (code 32 only; tabs stay), behind the data folder name and a backslash. Empty pieces
// are kept (they name the data folder itself, which then fails to open as an archive).
std::vector<std::string> SplitArchiveList(std::string_view settingValue);

// The search pattern of a mod's archives: its file name up to the last "." (the whole name when
// it has none), "*" and the archive extension.
std::string ArchivePatternForMod(std::string_view modFileName);

// The group folders as the archive index matches them. A folder longer than every entry matched so far cannot occur in
// any of them, so it is left out of the automaton until an entry long enough arrives: a folder can be as long as a mod
// description (a directive block without "|" makes its whole text both folders), while entries are paths. No fixed
// cut-off would be safe: a folder name holds at most 254 bytes, but a file name may run to the end of the archive's
// name block, so entries have no length limit of their own. The matcher then takes at most 16 bytes per byte of the
// distinct folders no longer than the longest entry read, plus 1 KiB (see FolderMatcher); it is rebuilt at most once
// per call.
struct GroupFolderMatcher {
  FolderMatcher matcher;            // every folder no longer than the longest entry it was built for
  std::size_t shortestLeftOut = 0;  // shortest folder not held; 0 until the first build
};

// Inserts into g_archiveFileIndex every entry that contains one of `folders` as a byte-wise
// substring, with its slashes turned into backslashes. `matcher` carries the matcher of these
// folders from one archive to the next; the overload without it starts afresh.
void IndexArchiveEntries(const std::vector<std::string>& entries, const std::vector<std::string>& folders,
                         GroupFolderMatcher& matcher);
void IndexArchiveEntries(const std::vector<std::string>& entries, const std::vector<std::string>& folders);

}  // namespace rmf
