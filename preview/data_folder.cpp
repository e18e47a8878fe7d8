/*
 * Lists the mod files of a folder and finds one by name. ListModFiles parts the files by whether
 * their names convert to Windows-1252: those that do can be looked up with FindModFile, the others
 * are kept as names for messages.
 */
#include "preview/data_folder.h"

#include <algorithm>
#include <system_error>

#include "assets/asset_path.h"
#include "preview/windows1252.h"

namespace rmf::preview {

namespace fs = std::filesystem;

std::string PathText(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::optional<std::string> GameFileName(const fs::path& path) { return Utf8ToWindows1252(PathText(path.filename())); }

DataFolderListing ListModFiles(const fs::path& dataFolder) {
  DataFolderListing listing;
  std::error_code error;
  // An error while listing ends the loop and keeps what was found so far.
  for (fs::directory_iterator it(dataFolder, error), end; !error && it != end; it.increment(error)) {
    std::error_code entryError;
    if (!it->is_regular_file(entryError)) continue;
    const std::string extension = PathText(it->path().extension());
    if (!EqualIgnoringAsciiCase(extension, ".esm") && !EqualIgnoringAsciiCase(extension, ".esp")) continue;
    std::optional<std::string> name = GameFileName(it->path());
    if (!name) {
      listing.unloadableNames.push_back(PathText(it->path().filename()));
      continue;
    }
    // A time that cannot be read comes back as the earliest possible one, so the file stays
    // listed.
    const fs::file_time_type modified = it->last_write_time(entryError);
    listing.modFiles.push_back({std::move(*name), it->path(), modified});
  }
  std::sort(listing.modFiles.begin(), listing.modFiles.end(),
            [](const DataFile& a, const DataFile& b) { return a.name < b.name; });
  std::sort(listing.unloadableNames.begin(), listing.unloadableNames.end());
  return listing;
}

const DataFile* FindModFile(const DataFolderListing& listing, std::string_view name) {
  // The list is sorted by raw bytes, not by folded case, so a binary search could miss names. The
  // result points into `listing` and lives no longer than it.
  const auto found = std::find_if(listing.modFiles.begin(), listing.modFiles.end(),
                                  [&](const DataFile& file) { return EqualIgnoringWindows1252Case(file.name, name); });
  return found == listing.modFiles.end() ? nullptr : &*found;
}

}  // namespace rmf::preview
