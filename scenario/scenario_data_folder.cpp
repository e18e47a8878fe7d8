// The scenario's data folder: loose files, empty folders, archives written with the test archive
// writer, raw files (for malformed archives) and links to folders, below a fresh temporary
// directory.
#include <windows.h>

#include <filesystem>
#include <set>
#include <vector>

#include "archive_writer/archive_writer.h"
#include "scenario/directory_link.h"
#include "scenario/scenario.h"
#include "sim/checks/temp_leftovers.h"

namespace rmf::sim::scenario {
namespace {

namespace fs = std::filesystem;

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

// Folders already made in this run: a heavy scenario writes tens of thousands of files into a
// few hundred folders, and every existence check is a round trip to the Wine server.
std::set<fs::path> g_madeFolders;

// Links made and not yet removed: they go before their scenario directory, whose removal would
// otherwise walk through them (the mingw library follows links there).
std::vector<fs::path> g_madeLinks;

void MakeFolders(const fs::path& folder) {
  if (g_madeFolders.count(folder) != 0) return;
  std::error_code error;
  fs::create_directories(folder, error);
  g_madeFolders.insert(folder);
}

void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  MakeFolders(path.parent_path());
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw ScenarioError("cannot write " + path.string());
  DWORD written = 0;
  const BOOL ok = bytes.empty() || WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  if (!ok || written != bytes.size()) throw ScenarioError("cannot write " + path.string());
}

// Beside Data, in the scenario's own directory: what a folder that walks out of Data would reach.
// The rules of Data paths, applied one level up, keep it inside that directory.
fs::path OutsidePath(const std::string& root, const std::string& relative) {
  fs::path below;
  try {
    below = DataPath(root, relative).lexically_relative(fs::path(root) / "Data");
  } catch (const ScenarioError&) {
    throw ScenarioError("an outside file must stay inside the scenario's directory: " + relative);
  }
  if (lstrcmpiW(below.begin()->c_str(), L"Data") == 0)
    throw ScenarioError("an outside file lies outside Data, not in it: " + relative);
  return fs::path(root) / below;
}

void WriteOutsideFiles(const Json& files, const std::string& root) {
  for (const auto& [path, text] : files.items()) {
    const std::string content = text.is_string() ? text.get<std::string>() : text.dump();
    WriteBytes(OutsidePath(root, path), std::vector<std::uint8_t>(content.begin(), content.end()));
  }
}

// The scenario's temporary directory: "<prefix><run tag>_...", so that a later run can tell
// whether the run that made it has ended.
constexpr char kDirectoryPrefix[] = "rmf_scenario_";

}  // namespace

void RemoveLeftoverScenarioDirectories() { RemoveLeftoversOfEndedRuns(kDirectoryPrefix); }

std::string MakeScenarioDirectory() {
  char temp[MAX_PATH] = {};
  if (GetTempPathA(MAX_PATH, temp) == 0) throw ScenarioError("no temporary directory");
  for (unsigned attempt = 0; attempt < 1000; ++attempt) {
    const std::string root = std::string(temp) + kDirectoryPrefix + RunTag() + "_" + std::to_string(GetTickCount()) +
                             "_" + std::to_string(attempt);
    if (CreateDirectoryA(root.c_str(), nullptr)) {
      CreateDirectoryA((root + "\\Data").c_str(), nullptr);
      return root;
    }
  }
  throw ScenarioError("cannot create a temporary scenario directory");
}

void RemoveScenarioDirectory(const std::string& root) {
  const std::wstring inside = fs::path(root + "\\").native();
  bool linksRemoved = true;
  std::erase_if(g_madeLinks, [&](const fs::path& link) {
    if (link.native().rfind(inside, 0) != 0) return false;
    linksRemoved = RemoveDirectoryLink(link) && linksRemoved;
    return true;
  });
  if (!linksRemoved) return;  // better left behind than walked through a link
  std::error_code error;
  fs::remove_all(root, error);
}

void MaterialiseDataFolder(const Json& data, const std::string& root) {
  g_madeFolders.clear();
  if (data.is_null()) return;
  for (const Json& folder : data.value("directories", Json::array())) {
    MakeFolders(DataPath(root, folder.get<std::string>()));
  }
  if (data.contains("files")) {
    for (const auto& [path, text] : data["files"].items()) {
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
    const std::uint32_t version = ParseWord(archive.value("version", Json(104)), "archive version");
    WriteBytes(DataPath(root, archive.at("name").get<std::string>()), testsupport::WriteArchive(folders, version));
  }
  for (const Json& raw : data.value("rawFiles", Json::array())) {
    const std::string path = raw.at("path").get<std::string>();
    if (raw.contains("hex")) {
      WriteBytes(DataPath(root, path), DecodeHex(raw["hex"].get<std::string>()));
    } else if (raw.contains("base64")) {
      WriteBytes(DataPath(root, path), DecodeBase64(raw["base64"].get<std::string>()));
    } else {
      throw ScenarioError("raw file " + path + " needs \"hex\" or \"base64\"");
    }
  }
  // Last, so that their targets exist (a missing one leaves the link dangling).
  for (const Json& link : data.value("directoryLinks", Json::array())) {
    const fs::path path = DataPath(root, link.at("path").get<std::string>());
    const fs::path target = DataPath(root, link.at("target").get<std::string>());
    MakeFolders(path.parent_path());
    try {
      MakeDirectoryLink(path, target);
    } catch (const std::runtime_error& e) {
      throw ScenarioError("directory link " + path.string() + ": " + e.what());
    }
    g_madeLinks.push_back(path);
  }
  if (data.contains("outsideFiles")) WriteOutsideFiles(data["outsideFiles"], root);
}

}  // namespace rmf::sim::scenario
