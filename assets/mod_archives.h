// The archives a mod brings: the files in the data folder named after it (Windows file search, so
// outside the portable library).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rmf {

// Appends "<data folder>\<name>" for every match of the mod's archive pattern, in the order the
// file search gives them.
void AppendModArchives(std::string_view modFileName, std::vector<std::string>& paths);

// Every archive the asset index reads, in its order: those the archive-list setting's value names
// (none when the setting is absent), then each loaded file's own, in load order.
std::vector<std::string> ArchiveSearchOrder(std::optional<std::string_view> archiveListSetting,
                                            const std::vector<std::string>& loadedFileNames);

}  // namespace rmf
