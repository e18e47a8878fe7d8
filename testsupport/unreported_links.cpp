/*
 * Lists a directory through ListDirectory, then clears isLink on every entry; a failed listing
 * returns false before that step.
 */
#include "testsupport/unreported_links.h"

namespace rmf::testsupport {

bool ListDirectoryHidingLinks(const std::filesystem::path& directory, std::size_t maxEntries,
                              DirectoryListing& listing) {
  if (!ListDirectory(directory, maxEntries, listing)) return false;
  for (DirectoryEntry& entry : listing.entries) entry.isLink = false;
  return true;
}

}  // namespace rmf::testsupport
