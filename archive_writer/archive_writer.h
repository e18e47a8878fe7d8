// Builds archive directories in memory, so tests and the scenario runner can lay out archives of
// known content without shipping binary fixtures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rmf::testsupport {

struct ArchiveFolder {
  std::string name;                // stored as given (no case change); may be empty
  std::vector<std::string> files;  // stored as given, in this order
};

// Returns the bytes of an archive holding the given folders: the 36-byte header ("BSA\0", version,
// header size, the "directory names" and "file names" flags, counts and name lengths), one folder
// record per folder, the folder blocks (length byte, zero-terminated name, one 16-byte file record
// per file) and the file-name block. No file data follows; hashes, sizes and data offsets are zero.
// Versions 103 and 104 get 16-byte folder records; 105 gets 24-byte ones (the later layout, for
// tests that a reader refuses it). The length byte of a folder name holds its length plus the
// terminator modulo 256, as a real tool would truncate it.
std::vector<std::uint8_t> WriteArchive(const std::vector<ArchiveFolder>& folders, std::uint32_t version = 104);

}  // namespace rmf::testsupport
