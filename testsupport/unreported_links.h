// A directory lister for a platform that does not report links as links (the mingw library's
// symlink_status on Windows is one): what is left to stop the loose scan is the guard by
// directory identity.
#pragma once

#include <cstddef>
#include <filesystem>

#include "assets/directory_listing.h"

namespace rmf::testsupport {

bool ListDirectoryHidingLinks(const std::filesystem::path& directory, std::size_t maxEntries,
                              DirectoryListing& listing);

}  // namespace rmf::testsupport
