/*
 * Works out a load order and an archive list from the files of a game folder, each with a text
 * that says where it came from. ChooseLoadOrder takes either the names of a given list file,
 * checked against Data, or the sorted content of Data. ChooseArchiveList reads candidate INI files
 * in turn and has IniValue search the first readable one. The parsers work on text in memory and
 * touch no disk.
 */
#include "preview/game_folder.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "assets/asset_path.h"

namespace rmf::preview {
namespace {

namespace fs = std::filesystem;

std::string_view Trim(std::string_view text) {
  const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

// An empty file gives an empty string; nullopt is kept for a file that cannot be opened or read,
// which the callers treat differently.
std::optional<std::string> ReadWholeFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream text;
  text << file.rdbuf();
  if (file.bad()) return std::nullopt;
  return text.str();
}

// The time is fetched once per file, so the sort compares fixed values and needs no further disk
// access that could fail halfway.
struct DataFile {
  std::string name;
  fs::file_time_type modified;
};

}  // namespace

std::vector<std::string> ParseLoadOrderText(std::string_view text) {
  std::vector<std::string> names;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = Trim(text.substr(0, end));
    // Only the view moves, so `line` stays valid. In "A.esp\r\nB.esp" the line break is at 6, so 7
    // characters go; a last line without a break takes the rest, which ends the loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line.front() == '#') continue;
    // The mark is dropped after the comment test, so "*#a.esp" is kept as the name "#a.esp". A
    // lone "*" leaves nothing and is skipped by the next test.
    if (line.front() == '*') line = Trim(line.substr(1));
    if (line.empty()) continue;
    const bool listed = std::any_of(names.begin(), names.end(),
                                    [&](const std::string& name) { return EqualIgnoringAsciiCase(name, line); });
    if (!listed) names.emplace_back(line);
  }
  return names;
}

std::vector<std::string> DefaultLoadOrder(const fs::path& dataFolder) {
  std::vector<DataFile> masters;
  std::vector<DataFile> plugins;
  std::error_code error;
  for (fs::directory_iterator it(dataFolder, error), end; !error && it != end; it.increment(error)) {
    if (!it->is_regular_file(error)) continue;
    const std::string name = it->path().filename().string();
    const std::string extension = it->path().extension().string();
    std::vector<DataFile>* kind = EqualIgnoringAsciiCase(extension, ".esm")   ? &masters
                                  : EqualIgnoringAsciiCase(extension, ".esp") ? &plugins
                                                                              : nullptr;
    if (kind == nullptr) continue;
    const fs::file_time_type modified = it->last_write_time(error);
    // A file whose time cannot be read has no place in the order, so it is left out and the
    // listing goes on.
    if (error) {
      error.clear();
      continue;
    }
    kind->push_back({name, modified});
  }
  const auto byTime = [](const DataFile& a, const DataFile& b) {
    const bool aIsGame = EqualIgnoringAsciiCase(a.name, kGameMaster);
    const bool bIsGame = EqualIgnoringAsciiCase(b.name, kGameMaster);
    // The game's master wins before times are looked at, so it leads the masters even with the
    // newest stamp. Names settle equal times, which keeps the result independent of the order the
    // disk lists files in.
    if (aIsGame != bIsGame) return aIsGame;
    return a.modified != b.modified ? a.modified < b.modified : a.name < b.name;
  };
  std::sort(masters.begin(), masters.end(), byTime);
  std::sort(plugins.begin(), plugins.end(), byTime);
  std::vector<std::string> names;
  for (const DataFile& file : masters) names.push_back(file.name);
  for (const DataFile& file : plugins) names.push_back(file.name);
  return names;
}

LoadOrderChoice ChooseLoadOrder(const fs::path& gameFolder, const std::optional<fs::path>& loadOrderFile,
                                std::string& error) {
  // `error` is written only when the list file cannot be read. An empty choice alone does not mean
  // failure, since a readable list may name nothing that is in Data, so callers have to look at
  // `error`.
  if (loadOrderFile) {
    const std::optional<std::string> text = ReadWholeFile(*loadOrderFile);
    if (!text) {
      error = "cannot read the load-order file " + loadOrderFile->string();
      return {};
    }
    LoadOrderChoice choice{{}, "load-order file " + loadOrderFile->string(), {}};
    for (std::string& name : ParseLoadOrderText(*text)) {
      std::error_code missing;
      (fs::is_regular_file(gameFolder / "Data" / name, missing) ? choice.files : choice.notInData)
          .push_back(std::move(name));
    }
    return choice;
  }
  return {DefaultLoadOrder(gameFolder / "Data"),
          "Data folder: every .esm, then every .esp, each by modification time, " + std::string(kGameMaster) + " first",
          {}};
}

// The result separates a missing key from an empty one: "key=" gives an empty string, no such key
// gives nullopt.
std::optional<std::string> IniValue(std::string_view text, std::string_view section, std::string_view key) {
  bool inSection = false;
  bool sectionSeen = false;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = Trim(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      const std::size_t close = line.find(']');
      // For "[Archive]" the bracket closes at 8, so the 7 characters from 1 are compared. A header
      // without a closing bracket matches no section, yet still ends the one being read.
      const bool matches =
          close != std::string_view::npos && EqualIgnoringAsciiCase(Trim(line.substr(1, close - 1)), section);
      // Only the first section of that name is read, as the profile reader does.
      if (inSection && !matches) return std::nullopt;
      // A second header of the same name turns reading off again, so keys below it are not found
      // even when it directly follows the first section.
      inSection = matches && !sectionSeen;
      sectionSeen = sectionSeen || matches;
      continue;
    }
    const std::size_t equals = line.find('=');
    // The first "=" splits the line, so a value may hold more of them: "a = b=c" gives "b=c" for
    // the key a.
    if (inSection && equals != std::string_view::npos && EqualIgnoringAsciiCase(Trim(line.substr(0, equals)), key))
      return std::string(Trim(line.substr(equals + 1)));
  }
  return std::nullopt;
}

ArchiveListChoice ChooseArchiveList(const fs::path& gameFolder, const std::optional<fs::path>& iniFile) {
  std::vector<fs::path> candidates;
  if (iniFile) {
    // A given INI file is the sole candidate: when it cannot be read, the game folder's files are
    // not tried in its place.
    candidates.push_back(*iniFile);
  } else {
    candidates = {gameFolder / "Skyrim.ini", gameFolder / "Skyrim_default.ini"};
  }
  for (const fs::path& path : candidates) {
    const std::optional<std::string> text = ReadWholeFile(path);
    // Just an unreadable file passes the search on to the next candidate; a readable one settles
    // the answer, with or without the key.
    if (!text) continue;
    std::optional<std::string> value = IniValue(*text, "Archive", "sResourceArchiveList");
    if (!value) return {std::nullopt, path.string() + " (it has no [Archive] sResourceArchiveList)"};
    return {std::move(value), path.string()};
  }
  if (iniFile) return {std::nullopt, "the INI file " + iniFile->string() + " cannot be read"};
  return {std::nullopt, "absent: neither Skyrim.ini nor Skyrim_default.ini in the game folder"};
}

}  // namespace rmf::preview
