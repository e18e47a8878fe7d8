#include "assets/archive_reader.h"

#include <cstring>
#include <exception>
#include <fstream>
#include <string_view>

#include "assets/asset_path.h"
#include "assets/little_endian.h"
#include "host/literals.h"

namespace rmf {
namespace {

constexpr std::uint64_t kFolderRecordSize = 16;
constexpr std::uint64_t kFileRecordSize = 16;
// A folder block stores its name length (terminator included) in one byte.
constexpr std::size_t kMaxFolderNameLength = 255;

struct ArchiveHeader {
  std::uint32_t version;
  std::uint32_t folderCount;
  std::uint32_t fileCount;
  std::uint32_t totalFolderNameLength;
  std::uint32_t totalFileNameLength;
};

ArchiveStatus ReadHeader(std::span<const std::uint8_t> bytes, ArchiveHeader& header) {
  if (bytes.size() < kArchiveHeaderSize) return ArchiveStatus::kTooShort;
  if (std::memcmp(bytes.data(), "BSA\0", 4) != 0) return ArchiveStatus::kNotArchive;
  header.version = LoadU32(bytes, 4);
  if (header.version != 103 && header.version != 104) return ArchiveStatus::kUnsupportedVersion;
  header.folderCount = LoadU32(bytes, 16);
  header.fileCount = LoadU32(bytes, 20);
  header.totalFolderNameLength = LoadU32(bytes, 24);
  header.totalFileNameLength = LoadU32(bytes, 28);
  return ArchiveStatus::kOk;
}

std::uint64_t FolderRecordsEnd(const ArchiveHeader& h) {
  return kArchiveHeaderSize + kFolderRecordSize * h.folderCount;
}

std::uint64_t FolderBlockRegionSize(const ArchiveHeader& h) {
  return std::uint64_t{h.folderCount} + kFileRecordSize * h.fileCount + h.totalFolderNameLength;
}

std::uint64_t DirectorySize(const ArchiveHeader& h) {
  return FolderRecordsEnd(h) + FolderBlockRegionSize(h) + h.totalFileNameLength;
}

// The zero-terminated text starting at `offset` of `region`, or empty when no zero follows.
std::optional<std::string_view> TerminatedText(std::span<const std::uint8_t> region, std::uint64_t offset) {
  if (offset >= region.size()) return std::nullopt;
  const auto at = static_cast<std::size_t>(offset);  // below region.size()
  const auto* start = region.data() + at;
  const auto* zero = static_cast<const std::uint8_t*>(std::memchr(start, 0, region.size() - at));
  if (zero == nullptr) return std::nullopt;
  return std::string_view(reinterpret_cast<const char*>(start), static_cast<std::size_t>(zero - start));
}

}  // namespace

std::optional<std::uint64_t> ArchiveDirectorySize(std::span<const std::uint8_t> header) {
  ArchiveHeader h{};
  if (ReadHeader(header, h) != ArchiveStatus::kOk) return std::nullopt;
  return DirectorySize(h);
}

ArchiveListing ListArchiveDirectory(std::span<const std::uint8_t> bytes, std::optional<std::string_view> extension) {
  ArchiveListing listing;
  ArchiveHeader h{};
  listing.status = ReadHeader(bytes, h);
  if (listing.status != ArchiveStatus::kOk) return listing;
  if (DirectorySize(h) > bytes.size()) {
    listing.status = ArchiveStatus::kTruncated;
    return listing;
  }
  // All sizes now fit in `bytes`, hence in size_t.
  const auto base = static_cast<std::size_t>(FolderRecordsEnd(h));
  const auto blocks = bytes.subspan(base, static_cast<std::size_t>(FolderBlockRegionSize(h)));
  const auto names = bytes.subspan(base + blocks.size(), h.totalFileNameLength);

  std::vector<std::string> entries;
  std::string entry;  // reused: an entry that is not kept costs no allocation
  std::size_t nameCursor = 0;
  const auto fail = [&listing](ArchiveStatus status) {
    listing.status = status;
    return listing;
  };
  for (std::uint32_t folder = 0; folder < h.folderCount; ++folder) {
    const auto record = static_cast<std::size_t>(kArchiveHeaderSize + kFolderRecordSize * folder);
    const std::uint32_t fileCount = LoadU32(bytes, record + 8);
    // The stored offset is biased by the file-name block's length; the format computes it in
    // 32 bits, so a value below the bias wraps far past the region and is refused below.
    const std::uint32_t blockOffset =
        LoadU32(bytes, record + 12) - h.totalFileNameLength - static_cast<std::uint32_t>(base);
    if (std::uint64_t{blockOffset} + 1 >= blocks.size()) return fail(ArchiveStatus::kBadFolderOffset);
    const std::optional<std::string_view> folderName = TerminatedText(blocks, std::uint64_t{blockOffset} + 1);
    if (!folderName || folderName->size() >= kMaxFolderNameLength) return fail(ArchiveStatus::kBadFolderName);

    // Each name takes at least its terminator, so this loop is bounded by the name block's size
    // whatever the folder's count claims.
    for (std::uint32_t file = 0; file < fileCount; ++file) {
      const std::optional<std::string_view> fileName = TerminatedText(names, nameCursor);
      if (!fileName) return fail(ArchiveStatus::kBadFileName);
      nameCursor += fileName->size() + 1;
      MakeArchiveEntryPath(entry, *folderName, *fileName);
      if (!extension || HasExtension(entry, *extension)) entries.push_back(entry);
    }
  }
  listing.entries = std::move(entries);
  return listing;
}

ArchiveListing ReadArchiveListing(const std::string& path) {
  const ArchiveListing unreadable{ArchiveStatus::kUnreadable, {}};
  try {
    std::ifstream file(path, std::ios::binary);
    if (!file) return unreadable;
    std::vector<std::uint8_t> bytes(kArchiveHeaderSize);
    if (!file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
      return ListArchiveDirectory({}, std::nullopt);  // shorter than a header
    const std::optional<std::uint64_t> directorySize = ArchiveDirectorySize(bytes);
    if (!directorySize) return ListArchiveDirectory(bytes, std::nullopt);  // says which header check failed

    // Allocate only what the file really holds: counts from the header are not trusted.
    file.seekg(0, std::ios::end);
    const std::streamoff fileSize = file.tellg();
    if (fileSize < 0) return unreadable;
    if (*directorySize > static_cast<std::uint64_t>(fileSize)) return {ArchiveStatus::kTruncated, {}};
    if (*directorySize > bytes.max_size()) return unreadable;
    file.seekg(static_cast<std::streamoff>(kArchiveHeaderSize), std::ios::beg);
    bytes.resize(static_cast<std::size_t>(*directorySize));
    const auto rest = static_cast<std::streamsize>(bytes.size() - kArchiveHeaderSize);
    if (rest > 0 && !file.read(reinterpret_cast<char*>(bytes.data() + kArchiveHeaderSize), rest)) return unreadable;
    file.close();

    return ListArchiveDirectory(bytes, DescrambleLiteral(lit::kMeshExtension));
  } catch (...) {
    return unreadable;  // e.g. no memory for a huge but real directory: the archive contributes nothing
  }
}

std::vector<std::string> ReadArchiveEntries(const std::string& path) { return ReadArchiveListing(path).entries; }

const char* ArchiveStatusText(ArchiveStatus status) {
  switch (status) {
    case ArchiveStatus::kOk:
      return "read";
    case ArchiveStatus::kTooShort:
      return "shorter than an archive header";
    case ArchiveStatus::kNotArchive:
      return "not an archive (no BSA signature)";
    case ArchiveStatus::kUnsupportedVersion:
      return "an archive version this game does not read (not 103 or 104)";
    case ArchiveStatus::kTruncated:
      return "its directory runs past the end of the file";
    case ArchiveStatus::kBadFolderOffset:
      return "a folder record points outside the folder blocks";
    case ArchiveStatus::kBadFolderName:
      return "a folder name is unterminated or too long";
    case ArchiveStatus::kBadFileName:
      return "the file names run past the end of the file-name block";
    case ArchiveStatus::kUnreadable:
      return "cannot be opened or read";
  }
  return "unknown status";
}

}  // namespace rmf
