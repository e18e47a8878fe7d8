// Synthetic inputs shaped like a large load order: race groups with a folder per sex, archive
// entries spread over many armor sets, a share of them inside group folders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "archive_writer/archive_writer.h"
#include "host/model_slot.h"

namespace rmf::bench {

// "race07\m" and "race07\f" for group 7; what a directive would name.
std::string GroupFolder(std::size_t group, Sex sex);

// Archive folders with `entryCount` mesh names in all, `folderSize` per folder; every third folder
// lies below a group folder (groups 0 .. groupCount-1), the rest in ordinary armor folders.
std::vector<testsupport::ArchiveFolder> ArchiveFolders(std::size_t entryCount, std::size_t groupCount,
                                                       std::size_t folderSize = 20);

// The entries ReadArchiveEntries would return for those folders ("folder/file", lower case).
std::vector<std::string> ArchiveEntries(std::size_t entryCount, std::size_t groupCount);

// A description with one directive block per group, around `padding` bytes of prose.
std::string Description(std::size_t groupCount, std::size_t padding = 400);

}  // namespace rmf::bench
