// Symbolic links to folders in a scenario's data folder.
//
// Under Wine (8.0 here) a program cannot make one the Windows way: CreateSymbolicLinkW reports
// success and makes nothing, and FSCTL_SET_REPARSE_POINT is not supported. Wine does show a Unix
// symbolic link to a folder as Windows shows a directory link (attributes REPARSE_POINT |
// DIRECTORY, 0x410, and the target's file index through it), so under Wine the link is made on the
// Unix side: `ln -s` started through CreateProcess, which Wine runs for a Unix program path. Wine
// hands back no process handle for it, so the shell leaves ln's exit status in a file whose
// arrival ends the wait. Wine cannot remove such a link either (RemoveDirectoryW and DeleteFileW
// act on the target), and lists none whose target is gone, so `rm` removes it the same way, and a
// folder that holds links too. On Windows: CreateSymbolicLinkW and
// RemoveDirectoryW.
#pragma once

#include <filesystem>

namespace rmf::sim {

// `link` (absolute, not existing yet, its folder existing) comes to point at the folder `target`
// (absolute; it may be missing, the link then dangles). Throws std::runtime_error on failure.
void MakeDirectoryLink(const std::filesystem::path& link, const std::filesystem::path& target);

// Removes the link itself, never what it points at. False when it could not.
bool RemoveDirectoryLink(const std::filesystem::path& link);

// Removes `folder` and all below it; a link found inside is removed as a link, its target left
// alone. A missing folder is fine. False when something could not be removed.
bool RemoveFolderWithLinks(const std::filesystem::path& folder);

}  // namespace rmf::sim
