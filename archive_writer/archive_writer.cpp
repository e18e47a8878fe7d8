/*
 * Lays out an archive directory in memory. A first pass over the folders adds up the counts and
 * name lengths that fix the buffer size and fill the header; later passes write the folder
 * records, folder blocks and file names strictly front to back. The cursor writer stores without a
 * bounds check, so the size computed up front must match the bytes written: a new field has to be
 * added in both places.
 */
#include "archive_writer/archive_writer.h"

namespace rmf::testsupport {
namespace {

constexpr std::uint32_t kHeaderSize = 36;
constexpr std::uint32_t kIncludeDirectoryNames = 0x1;
constexpr std::uint32_t kIncludeFileNames = 0x2;
constexpr std::uint32_t kFileRecordSize = 16;

// Writes into a buffer sized up front (growing a vector byte by byte trips GCC's overflow
// analysis at -O2).
struct ByteWriter {
  std::vector<std::uint8_t>& out;
  std::size_t at = 0;

  void U8(std::uint8_t value) { out[at++] = value; }
  void U32(std::uint32_t value) {
    // Lowest byte first, so 104 (0x68) is written as 68 00 00 00.
    for (int shift = 0; shift < 32; shift += 8) U8(static_cast<std::uint8_t>(value >> shift));
  }
  void U64(std::uint64_t value) {
    for (int shift = 0; shift < 64; shift += 8) U8(static_cast<std::uint8_t>(value >> shift));
  }
  void Text(const std::string& text) {
    for (char c : text) U8(static_cast<std::uint8_t>(c));
  }
  void ZeroTerminated(const std::string& text) {
    Text(text);
    U8(0);
  }
  void Zeros(std::size_t count) { at += count; }  // the buffer starts zeroed
};

}  // namespace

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
  // The lone folderCount term is the one length byte each folder block starts with. One folder "a"
  // holding "b.nif" in version 104 takes 36 + 16 + 1 + 16 + 2 + 6 = 77 bytes.
  const std::size_t size = std::size_t{kHeaderSize} + std::size_t{folderRecordSize} * folderCount + folderCount +
                           std::size_t{kFileRecordSize} * fileCount + totalFolderNameLength + totalFileNameLength;

  std::vector<std::uint8_t> out(size, 0);
  ByteWriter w{out};
  w.Text(std::string("BSA", 3));
  w.U8(0);
  w.U32(version);
  w.U32(kHeaderSize);
  w.U32(kIncludeDirectoryNames | kIncludeFileNames);
  w.U32(folderCount);
  w.U32(fileCount);
  w.U32(totalFolderNameLength);
  w.U32(totalFileNameLength);
  w.U32(0);  // file flags

  // Folder records: each points at its folder block, biased by the file-name block's length as
  // the format stores it.
  std::uint32_t blockOffset = kHeaderSize + folderRecordSize * folderCount;
  for (const ArchiveFolder& folder : folders) {
    const auto count = static_cast<std::uint32_t>(folder.files.size());
    w.U64(0);  // name hash
    w.U32(count);
    if (folderRecordSize == 24) {
      w.U32(0);  // padding
      w.U64(std::uint64_t{blockOffset} + totalFileNameLength);
    } else {
      w.U32(blockOffset + totalFileNameLength);
    }
    // Uses the full name length, not the truncated length byte, so later offsets stay right for
    // long names too. In the 77-byte example the block starts at 52 and is stored as 52 + 6 = 58;
    // a second folder's record would take 16 bytes more and move both up.
    blockOffset += 1 + static_cast<std::uint32_t>(folder.name.size() + 1) + kFileRecordSize * count;
  }

  for (const ArchiveFolder& folder : folders) {
    // A 255-byte name stores 0 here, yet its text is still written in full.
    w.U8(static_cast<std::uint8_t>(folder.name.size() + 1));
    w.ZeroTerminated(folder.name);
    w.Zeros(std::size_t{kFileRecordSize} * folder.files.size());
  }

  // Same folder order as the records: only the per-folder counts tell which names belong to which
  // folder.
  for (const ArchiveFolder& folder : folders)
    for (const std::string& file : folder.files) w.ZeroTerminated(file);
  return out;
}

}  // namespace rmf::testsupport
