// The span entry of the archive reader: any bytes, never a read outside them, a listing only from
// a directory that fits, and the mesh-only listing equal to the full one filtered.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "assets/archive_reader.h"
#include "assets/asset_path.h"
#include "host/literals.h"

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
  // Filtering while listing keeps exactly the entries a filter after listing would keep.
  const std::string meshExtension = rmf::DescrambleLiteral(rmf::lit::kMeshExtension);
  const rmf::ArchiveListing meshes = rmf::ListArchiveDirectory(bytes, meshExtension);
  std::vector<std::string> expected;
  for (const std::string& entry : listing.entries)
    if (rmf::HasExtension(entry, meshExtension)) expected.push_back(entry);
  if (meshes.status != listing.status || meshes.entries != expected) std::abort();
  return 0;
}
