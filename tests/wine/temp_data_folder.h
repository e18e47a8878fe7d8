// A temporary current directory with a Data folder, for tests of the asset index in the game.
// It is laid out by the scenario runner's own data-folder code.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "archive_writer/archive_writer.h"

namespace rmf::test {

class TempDataFolder {
 public:
  TempDataFolder();
  ~TempDataFolder();
  TempDataFolder(const TempDataFolder&) = delete;
  TempDataFolder& operator=(const TempDataFolder&) = delete;

  // `relative` below Data, with / or \ separators.
  void AddFile(const std::string& relative, const std::string& content = "");
  void AddArchive(const std::string& relative, const std::vector<testsupport::ArchiveFolder>& folders);
  // A symbolic link at `relative` to the folder `target` (both below Data).
  void AddDirectoryLink(const std::string& relative, const std::string& target);

 private:
  std::string root_;
  std::filesystem::path previous_;
};

}  // namespace rmf::test
