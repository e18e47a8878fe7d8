// Everything in Data that the game reads, accounted for: every plugin with its state, every archive
// with the rule that has the plugin read it (or none), and the archive lists the game reads that
// the plugin does not.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "mod_files/data_folder.h"
#include "mod_files/game_folder.h"
#include "mod_files/load_order_reader.h"
#include "preview/report.h"

namespace rmf::preview {

// Run in the game folder (its Data folder is listed for archives). `archiveList` is the value of
// the list the plugin reads; `read` what reading each archive gave (the meshes section's); without
// the setup the plugin reads none.
DataFolderSection DescribeDataFolder(const mod_files::DataFolderListing& data,
                                     const mod_files::LoadOrderContents& contents,
                                     const std::optional<std::string>& archiveList,
                                     const std::vector<mod_files::OtherArchiveList>& otherLists,
                                     const std::vector<ArchiveRead>& read, bool setupRuns);

}  // namespace rmf::preview
