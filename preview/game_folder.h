// Where the game finds its load order and its archive-list setting, for a game folder on disk:
// which plugin files it loads, in which order, and the INI value that names its base archives.
// Each answer says where it came from, so a mod author can tell a missing file from a wrong one.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rmf::preview {

struct LoadOrderChoice {
  std::vector<std::string> files;      // plugin file names, in load order
  std::string source;                  // for people: the load-order file, or how Data was ordered
  std::vector<std::string> notInData;  // listed in the load-order file but not in Data: left out
};

// A load-order file's names: one a line, "#" starts a comment line, blank lines are skipped, a
// leading "*" (the launcher's mark of an active file) is dropped, spaces and a CR around a name
// are trimmed. A name listed twice keeps its first place.
std::vector<std::string> ParseLoadOrderText(std::string_view text);

// The game's own master file, always loaded first.
inline constexpr std::string_view kGameMaster = "Skyrim.esm";

// Every ".esm" in `dataFolder`, then every ".esp", each kind by modification time (oldest first,
// names breaking ties), with the game's master first when it is there. The kind is decided by the
// file extension (ignoring letter case), not by the file's master flag: this game's launcher
// orders files that way. A folder that cannot be listed gives no files.
std::vector<std::string> DefaultLoadOrder(const std::filesystem::path& dataFolder);

// The load-order file when one is given (empty and a message in `error` when it cannot be read),
// else the default order of `<gameFolder>/Data`. A listed file that is not in Data is left out, as
// the game leaves it out: the files after it take the positions the game gives them.
LoadOrderChoice ChooseLoadOrder(const std::filesystem::path& gameFolder,
                                const std::optional<std::filesystem::path>& loadOrderFile, std::string& error);

// The value of `key` in `[section]` of an INI text, as Windows' profile reader finds it: section
// and key names compared ignoring ASCII case, the first matching key of the first such section,
// spaces around names and values trimmed, lines starting with ";" or "#" ignored.
std::optional<std::string> IniValue(std::string_view text, std::string_view section, std::string_view key);

struct ArchiveListChoice {
  std::optional<std::string> value;  // sResourceArchiveList; empty when no file gives it
  std::string source;                // the INI file it came from, or why it is absent
};

// `[Archive] sResourceArchiveList` from the INI given (when given), else from Skyrim.ini in the
// game folder, else from Skyrim_default.ini there. The first of these files that exists is the one
// read: a file without the key leaves the setting absent, as the game would then have no list.
ArchiveListChoice ChooseArchiveList(const std::filesystem::path& gameFolder,
                                    const std::optional<std::filesystem::path>& iniFile);

}  // namespace rmf::preview
