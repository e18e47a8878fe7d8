/*
 * Builds a small archive in memory from folder and file names, and overwrites single values in a
 * finished buffer. WriteArchive first sums counts and name lengths, because the header stores them
 * ahead of what they measure. It then appends header, folder records, folder blocks and file names
 * in that order, computing block offsets in advance. Hashes and file records are zeros, and no
 * file contents follow.
 */
#include "testsupport/archive_writer.h"

namespace rmf::testsupport {
namespace {

constexpr std::uint32_t kHeaderSize = 36;
constexpr std::uint32_t kIncludeDirectoryNames = 0x1;
constexpr std::uint32_t kIncludeFileNames = 0x2;
constexpr std::uint32_t kFileRecordSize = 16;

// Shifting emits the low byte first on any host: 0x01020304 becomes 04 03 02 01.
void AppendU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void AppendU64(std::vector<std::uint8_t>& out, std::uint64_t value) {
  for (int shift = 0; shift < 64; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void AppendZeroTerminated(std::vector<std::uint8_t>& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
}

}  // namespace

// The bound is tested per byte, so a store at offset 8 of a 10-byte buffer writes just the two low
// bytes.
void PutU32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value) {
  for (std::size_t i = 0; i < 4 && offset + i < bytes.size(); ++i)
    bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::vector<std::uint8_t> WriteArchive(const std::vector<ArchiveFolder>& folders, std::uint32_t version) {
  const std::uint32_t folderRecordSize = version >= 105 ? 24 : 16;
  std::uint32_t fileCount = 0;
  std::uint32_t totalFolderNameLength = 0;  // names with their terminators, without the length bytes
  std::uint32_t totalFileNameLength = 0;
  for (const ArchiveFolder& folder : folders) {
    fileCount += static_cast<std::uint32_t>(folder.files.size());
    totalFolderNameLength += static_cast<std::uint32_t>(folder.name.size() + 1);
    for (const std::string& file : folder.files) totalFileNameLength += static_cast<std::uint32_t>(file.size() + 1);
  }
  const auto folderCount = static_cast<std::uint32_t>(folders.size());

  std::vector<std::uint8_t> out;
  out.insert(out.end(), {'B', 'S', 'A', 0});
  AppendU32(out, version);
  AppendU32(out, kHeaderSize);
  AppendU32(out, kIncludeDirectoryNames | kIncludeFileNames);
  AppendU32(out, folderCount);
  AppendU32(out, fileCount);
  AppendU32(out, totalFolderNameLength);
  AppendU32(out, totalFileNameLength);
  AppendU32(out, 0);  // file flags

  // Folder records: each points at its folder block, biased by the file-name block's length as
  // the format stores it.
  std::uint32_t blockOffset = kHeaderSize + folderRecordSize * folderCount;
  for (const ArchiveFolder& folder : folders) {
    const auto count = static_cast<std::uint32_t>(folder.files.size());
    AppendU64(out, 0);  // name hash
    AppendU32(out, count);
    if (folderRecordSize == 24) {
      AppendU32(out, 0);  // padding
      AppendU64(out, std::uint64_t{blockOffset} + totalFileNameLength);
    } else {
      AppendU32(out, blockOffset + totalFileNameLength);
    }
    // Length byte, name with terminator, then 16 bytes per file: a folder "mesh" with two files
    // advances by 1 + 5 + 32 = 38. This must match what the next loop writes, or later offsets
    // miss their blocks.
    blockOffset += 1 + static_cast<std::uint32_t>(folder.name.size() + 1) + kFileRecordSize * count;
  }

  for (const ArchiveFolder& folder : folders) {
    // The length counts the terminator, so 254 characters is the longest name one byte can
    // describe.
    out.push_back(static_cast<std::uint8_t>(folder.name.size() + 1));
    AppendZeroTerminated(out, folder.name);
    out.insert(out.end(), kFileRecordSize * folder.files.size(), std::uint8_t{0});
  }

  // A name is tied to its file record by position alone, so this loop must keep the order of the
  // folder blocks.
  for (const ArchiveFolder& folder : folders)
    for (const std::string& file : folder.files) AppendZeroTerminated(out, file);
  return out;
}

}  // namespace rmf::testsupport
