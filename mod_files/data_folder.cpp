/*
 * Lists the mod files directly inside a Data folder and finds one of them by its game name.
 * ListModFiles splits them by whether GameName::FromPath can hold the file name; FindModFile
 * searches only those it can.
 */
#include "mod_files/data_folder.h"

#include <algorithm>
#include <system_error>

#include "assets/asset_path.h"
#include "mod_files/utf8.h"
#include "mod_files/windows1252.h"

namespace rmf::mod_files {

namespace fs = std::filesystem;

DataFolderListing ListModFiles(const fs::path& dataFolder) {
  DataFolderListing listing;
  std::error_code error;
  for (fs::directory_iterator it(dataFolder, error), end; !error && it != end; it.increment(error)) {
    std::error_code entryError;
    if (!it->is_regular_file(entryError)) continue;
    const std::string extension = PathText(it->path().extension());
    if (!EqualIgnoringAsciiCase(extension, ".esm") && !EqualIgnoringAsciiCase(extension, ".esp")) continue;
    std::optional<GameName> name = GameName::FromPath(it->path());
    if (!name) {
      listing.unloadableNames.push_back(PathText(it->path().filename()));
      continue;
    }
    // A time that cannot be read leaves the file in the list with the earliest possible time, so
    // it sorts as the oldest.
    const fs::file_time_type modified = it->last_write_time(entryError);
    listing.modFiles.push_back({std::move(*name), it->path(), modified});
  }
  std::sort(listing.modFiles.begin(), listing.modFiles.end(),
            [](const DataFile& a, const DataFile& b) { return a.name.Bytes() < b.name.Bytes(); });
  std::sort(listing.unloadableNames.begin(), listing.unloadableNames.end());
  // Escaped only after the sort, so the order follows the names themselves.
  for (std::string& name : listing.unloadableNames) name = EscapeControls(name);
  return listing;
}

// The result points into `listing.modFiles` and is valid only while that vector is unchanged.
const DataFile* FindModFile(const DataFolderListing& listing, const GameName& name) {
  const auto found = std::find_if(listing.modFiles.begin(), listing.modFiles.end(),
                                  [&](const DataFile& file) { return file.name.SameAs(name); });
  return found == listing.modFiles.end() ? nullptr : &*found;
}

}  // namespace rmf::mod_files
