/*
 * Stamps the files a report rests on with path, size and modification time, so that two such lists
 * can be compared. StampFilesRead gathers the paths, StampFolder walks one folder flat or in
 * depth, and Stamp looks at a single file. Disk errors land in error codes: they leave a stamp
 * incomplete or a walk short.
 */
#include "preview/files_read.h"

#include <algorithm>
#include <set>

#include "mod_files/utf8.h"

namespace rmf::preview {
namespace {

namespace fs = std::filesystem;

// The relative path is worked out from the text alone, so a file that is gone gets one too. With
// the game folder /g, /g/Data/a.esp becomes Data/a.esp; /h/b.ini would become ../h/b.ini and so
// keeps its full path.
InputFile Stamp(const fs::path& file, const fs::path& gameFolder) {
  std::error_code error;
  const fs::path relative = file.lexically_relative(gameFolder);
  const bool inside = !relative.empty() && *relative.begin() != "..";
  InputFile stamp{mod_files::PathText(inside ? relative : file), std::nullopt, 0};
  const std::uintmax_t size = fs::file_size(file, error);
  // A stamp without a size stands for a file that is missing or unreadable, and it differs from
  // the stamp taken once the file can be read.
  if (error) return stamp;
  stamp.size = size;
  const fs::file_time_type modified = fs::last_write_time(file, error);
  if (!error) stamp.modified = static_cast<std::int64_t>(modified.time_since_epoch().count());
  return stamp;
}

// Regular files only; links are not followed, as the plugin's loose scan does not enter them.
void StampFolder(const fs::path& folder, bool below, const fs::path& gameFolder, std::vector<InputFile>& stamps) {
  std::error_code error;
  if (!fs::is_directory(folder, error)) return;
  auto stampEntry = [&](const fs::directory_entry& entry) {
    std::error_code entryError;
    // is_regular_file looks through a link at its target, so links need the second test.
    if (entry.is_regular_file(entryError) && !entry.is_symlink(entryError))
      stamps.push_back(Stamp(entry.path(), gameFolder));
  };
  if (below) {
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error))
      stampEntry(*it);
  } else {
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) stampEntry(*it);
  }
}

}  // namespace

std::vector<InputFile> StampFilesRead(const fs::path& gameFolder, const std::vector<fs::path>& setupFiles,
                                      const std::vector<GroupDefinition>& groups) {
  std::vector<InputFile> stamps;
  for (const fs::path& file : setupFiles) stamps.push_back(Stamp(file, gameFolder));
  const fs::path data = gameFolder / "Data";
  StampFolder(data, false, gameFolder, stamps);
  // A folder named by several groups, or by both sexes, is walked once.
  std::set<fs::path> folders;
  for (const GroupDefinition& group : groups) {
    for (const std::optional<std::string>& folder : {group.maleFolder, group.femaleFolder}) {
      // The char8_t string makes fs::path take the bytes as UTF-8, not as the system's narrow
      // encoding. Normalizing lets two spellings such as a/../b and b fall on one set entry.
      if (folder && !folder->empty())
        folders.insert((data / "meshes" / fs::path(std::u8string(folder->begin(), folder->end()))).lexically_normal());
    }
  }
  for (const fs::path& folder : folders) StampFolder(folder, true, gameFolder, stamps);
  // The files of a folder inside another group's folder were stamped twice: once is kept.
  std::sort(stamps.begin(), stamps.end(), [](const InputFile& a, const InputFile& b) { return a.path < b.path; });
  // std::unique drops only neighbours, so the sort by path has to come first.
  stamps.erase(std::unique(stamps.begin(), stamps.end()), stamps.end());
  return stamps;
}

}  // namespace rmf::preview
