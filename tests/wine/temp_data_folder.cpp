/*
 * Each Add method describes one item as JSON and has the scenario code lay it out under root_,
 * which is the process's current directory while the object lives.
 */
#include "tests/wine/temp_data_folder.h"

#include "scenario/scenario.h"

namespace rmf::test {

namespace scenario = sim::scenario;

TempDataFolder::TempDataFolder()
    : root_(scenario::MakeScenarioDirectory()), previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(root_);
}

TempDataFolder::~TempDataFolder() {
  std::error_code ignored;
  // Windows will not remove a process's current directory, so leave it first; the error code keeps
  // a failure here from throwing out of the destructor.
  std::filesystem::current_path(previous_, ignored);
  scenario::RemoveScenarioDirectory(root_);
}

// The inner pair becomes an object keyed by path: "a.nif" with "x" gives {"files": {"a.nif":
// "x"}}.
void TempDataFolder::AddFile(const std::string& relative, const std::string& content) {
  scenario::MaterialiseDataFolder(scenario::Json{{"files", {{relative, content}}}}, root_);
}

void TempDataFolder::AddArchive(const std::string& relative, const std::vector<testsupport::ArchiveFolder>& folders) {
  // Starts as an array so that no folders gives [], not null.
  scenario::Json archiveFolders = scenario::Json::array();
  for (const testsupport::ArchiveFolder& folder : folders)
    archiveFolders.push_back({{"name", folder.name}, {"files", folder.files}});
  scenario::MaterialiseDataFolder(
      scenario::Json{{"archives", scenario::Json::array({{{"name", relative}, {"folders", archiveFolders}}})}}, root_);
}

void TempDataFolder::AddDirectoryLink(const std::string& relative, const std::string& target) {
  scenario::MaterialiseDataFolder(
      scenario::Json{{"directoryLinks", scenario::Json::array({{{"path", relative}, {"target", target}}})}}, root_);
}

}  // namespace rmf::test
