// Reads the directory of an archive (the 36-byte-header, 16-byte-folder-record format, versions
// 103 and 104): the header, folder records, folder blocks and file-name block. File data is never
// read.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rmf {

enum class ArchiveStatus {
  kOk,
  kTooShort,            // fewer bytes than a header
  kNotArchive,          // no "BSA\0" magic
  kUnsupportedVersion,  // not 103 or 104: other versions lay their folder records out differently
  kTruncated,           // the counts and name lengths describe more bytes than there are
  kBadFolderOffset,     // a folder block (or its name) lies outside the folder block region
  kBadFolderName,       // a folder name without terminator in its region, or longer than 255 bytes
  kBadFileName,         // the file names run past the end of the file-name block
  kUnreadable,          // the file cannot be opened or read, or its directory does not fit in memory
};

// A few words for people ("not an archive", "truncated directory", ...).
const char* ArchiveStatusText(ArchiveStatus status);

struct ArchiveListing {
  ArchiveStatus status = ArchiveStatus::kOk;
  // "folder/file" (the bare file name when the folder name is empty), A-Z lowered, in archive
  // order. Empty unless status is kOk: an archive that fails any check contributes nothing, so a
  // damaged archive never yields a partial or misaligned listing.
  std::vector<std::string> entries;
};

inline constexpr std::size_t kArchiveHeaderSize = 36;

// Byte size of the four leading regions that `ListArchiveDirectory` needs, from the header alone;
// empty when the header is short, not an archive or of another version. At most about 2^38.
std::optional<std::uint64_t> ArchiveDirectorySize(std::span<const std::uint8_t> header);

// Lists the directory held in `bytes` (the archive's leading bytes; more may follow): every entry,
// or, when `extension` is given, only the entries whose lowered path passes HasExtension with it
// (the others are never stored). Every count, offset and name is checked in 64-bit arithmetic
// against `bytes` before it is used, and memory use is bounded by a multiple of bytes.size(),
// whatever the counts say.
ArchiveListing ListArchiveDirectory(std::span<const std::uint8_t> bytes,
                                    std::optional<std::string_view> extension = std::nullopt);

// Opens the file (byte mode, shared), reads the header, then the rest of the directory in one read
// after checking it fits the file, and returns the entries that end in the mesh extension. A file
// that cannot be opened or read, or that fails any check, gives an empty list. Never throws.
std::vector<std::string> ReadArchiveEntries(const std::string& path);
// The same read, with the reason when the archive contributes nothing.
ArchiveListing ReadArchiveListing(const std::string& path);

}  // namespace rmf
