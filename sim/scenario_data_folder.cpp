// The scenario's data folder: loose files, empty folders, archives written with the test archive
// writer, and raw files (for malformed archives), below a fresh temporary directory.
#include <windows.h>

#include <filesystem>
#include <fstream>

#include "sim/scenario.h"
#include "testsupport/archive_writer.h"

namespace rmf::sim::scenario {
namespace {

namespace fs = std::filesystem;

// Maps a scenario path to a native one below root\Data: "meshes/a.nif" becomes
// root\Data\meshes\a.nif. Two dots are refused anywhere, so a name such as "a..b" fails too, and
// the colon test covers drive letters. The empty test stands first because relative[0] is read
// later in the same condition.
fs::path DataPath(const std::string& root, const std::string& relative) {
  if (relative.empty() || relative.find("..") != std::string::npos || relative.find(':') != std::string::npos ||
      relative[0] == '/' || relative[0] == '\\') {
    throw ScenarioError("a data folder path must stay inside Data: " + relative);
  }
  std::string native = relative;
  for (char& c : native) {
    if (c == '/') c = '\\';
  }
  return fs::path(root) / "Data" / native;
}

// Creates missing parent folders and replaces an existing file. A folder that cannot be made is
// not reported by itself; the stream then fails to open and the check at the end throws.
void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::error_code error;
  fs::create_directories(path.parent_path(), error);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw ScenarioError("cannot write " + path.string());
}

}  // namespace

std::string MakeScenarioDirectory() {
  char temp[MAX_PATH] = {};
  if (GetTempPathA(MAX_PATH, temp) == 0) throw ScenarioError("no temporary directory");
  for (unsigned attempt = 0; attempt < 1000; ++attempt) {
    const std::string root = std::string(temp) + "rmf_scenario_" + std::to_string(GetCurrentProcessId()) + "_" +
                             std::to_string(GetTickCount()) + "_" + std::to_string(attempt);
    // Fails when the name already exists, so success means this call made the directory; otherwise
    // the next attempt number is tried, up to 999.
    if (CreateDirectoryA(root.c_str(), nullptr)) {
      // Made here so that Data exists even for a scenario without a data section.
      CreateDirectoryA((root + "\\Data").c_str(), nullptr);
      return root;
    }
  }
  throw ScenarioError("cannot create a temporary scenario directory");
}

// The error code overload keeps cleanup from throwing on a file system error, such as a file still
// in use; what cannot be deleted stays behind.
void RemoveScenarioDirectory(const std::string& root) {
  std::error_code error;
  fs::remove_all(root, error);
}

// Writes directories, files, archives and raw files in that order, so a later section replaces an
// earlier file of the same path. A throw midway leaves what was already written.
void MaterialiseDataFolder(const Json& data, const std::string& root) {
  if (data.is_null()) return;
  for (const Json& folder : data.value("directories", Json::array())) {
    std::error_code error;
    fs::create_directories(DataPath(root, folder.get<std::string>()), error);
  }
  if (data.contains("files")) {
    for (const auto& [path, text] : data["files"].items()) {
      // A string is written as it stands, while any other JSON value is serialised: the object
      // {"a": 1} becomes the text {"a":1}.
      const std::string content = text.is_string() ? text.get<std::string>() : text.dump();
      WriteBytes(DataPath(root, path), std::vector<std::uint8_t>(content.begin(), content.end()));
    }
  }
  for (const Json& archive : data.value("archives", Json::array())) {
    std::vector<testsupport::ArchiveFolder> folders;
    for (const Json& folder : archive.value("folders", Json::array())) {
      folders.push_back(testsupport::ArchiveFolder{folder.value("name", std::string()),
                                                   folder.value("files", std::vector<std::string>())});
    }
    // The default is wrapped in Json so that a given version and the default of 104 both pass
    // through ParseWord.
    const std::uint32_t version = ParseWord(archive.value("version", Json(104)), "archive version");
    WriteBytes(DataPath(root, archive.at("name").get<std::string>()), testsupport::WriteArchive(folders, version));
  }
  for (const Json& raw : data.value("rawFiles", Json::array())) {
    const std::string path = raw.at("path").get<std::string>();
    // Hex wins when an entry has both encodings.
    if (raw.contains("hex")) {
      WriteBytes(DataPath(root, path), DecodeHex(raw["hex"].get<std::string>()));
    } else if (raw.contains("base64")) {
      WriteBytes(DataPath(root, path), DecodeBase64(raw["base64"].get<std::string>()));
    } else {
      throw ScenarioError("raw file " + path + " needs \"hex\" or \"base64\"");
    }
  }
}

}  // namespace rmf::sim::scenario
