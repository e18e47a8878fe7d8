// Which archives are read, and which of their entries enter the archive index.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "assets/folder_matcher.h"
#include "setup/race_group.h"

namespace rmf {

// The archive paths named by the archive-list setting's value: each ","-separated piece, trimmed
// of spaces (code 32 only; tabs stay), behind the data folder name and a backslash. Empty pieces
// are kept (they name the data folder itself, which then fails to open as an archive).
std::vector<std::string> SplitArchiveList(std::string_view settingValue);

// The search pattern of a mod's archives: its file name up to the last "." (the whole name when
// it has none), "*" and the archive extension.
std::string ArchivePatternForMod(std::string_view modFileName);

// One automaton over the distinct folders of every group but the default group; build it once
// and reuse it for every archive.
FolderMatcher BuildGroupFolderMatcher(const RaceGroupMap& groups);

// Inserts into g_archiveFileIndex every entry that contains a group folder as a byte-wise
// substring (male or female, any group but the default group), with its slashes turned into
// backslashes. The overload without a matcher builds one from g_raceGroups.
void IndexArchiveEntries(const std::vector<std::string>& entries, const FolderMatcher& groupFolders);
void IndexArchiveEntries(const std::vector<std::string>& entries);

}  // namespace rmf
