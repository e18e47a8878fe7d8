/*
 * Gathers archive paths by appending only, so repeats stay and order is kept: the setting's list
 * comes first, then each loaded file's matches in the data folder.
 */
#include "assets/mod_archives.h"

#include "assets/archive_list.h"
#include "assets/directory_iterator.h"
#include "host/literals.h"

namespace rmf {

void AppendModArchives(std::string_view modFileName, std::vector<std::string>& paths) {
  // Both strings are named locals so that the pointers given to the iterator stay valid for the
  // whole loop.
  const std::string dataFolder = DescrambleLiteral(lit::kDataFolder);
  const std::string pattern = ArchivePatternForMod(modFileName);
  for (IDirectoryIterator it(dataFolder.c_str(), pattern.c_str()); !it.AtEnd(); it.Advance())
    paths.push_back(it.EntryPath());
}

std::vector<std::string> ArchiveSearchOrder(std::optional<std::string_view> archiveListSetting,
                                            const std::vector<std::string>& loadedFileNames) {
  std::vector<std::string> paths;
  if (archiveListSetting) paths = SplitArchiveList(*archiveListSetting);
  for (const std::string& fileName : loadedFileNames) AppendModArchives(fileName, paths);
  return paths;
}

}  // namespace rmf
