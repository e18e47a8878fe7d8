// The span entry of the archive reader: any bytes, never a read outside them, and a listing only
// from a directory that fits.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "assets/archive_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const rmf::ArchiveListing listing = rmf::ListArchiveDirectory(bytes);
  if (listing.status != rmf::ArchiveStatus::kOk) {
    if (!listing.entries.empty()) std::abort();
    return 0;
  }
  const auto directorySize = rmf::ArchiveDirectorySize(bytes);
  if (!directorySize || *directorySize > size) std::abort();
  for (const std::string& entry : listing.entries)
    for (char c : entry)
      if (c >= 'A' && c <= 'Z') std::abort();
  return 0;
}
