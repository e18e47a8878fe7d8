// Where the game finds its load order and its archive-list setting, for a game folder on disk:
// which mod files it loads, in which order, and the INI value that names its base archives.
// Each answer says where it came from, so a mod author can tell a missing file from a wrong one.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mod_files/data_folder.h"
#include "mod_files/game_name.h"
#include "mod_files/text_decoding.h"

namespace rmf::mod_files {

// The folders Windows reports for the player (empty where there is none, as off Windows). A mod
// manager that shows programs a virtual setup redirects reads below them.
struct StandardFolders {
  std::optional<std::filesystem::path> localAppData;  // holds Skyrim\plugins.txt
  std::optional<std::filesystem::path> documents;     // holds My Games\Skyrim\Skyrim.ini
};

// What the command line named; each is optional.
struct SetupFiles {
  std::optional<std::filesystem::path> plugins;    // the player's plugins.txt
  std::optional<std::filesystem::path> loadOrder;  // a tools' loadorder.txt, which the game never reads
  std::optional<std::filesystem::path> profile;    // a mod manager's profile folder (plugins.txt, Skyrim.ini)
  std::optional<std::filesystem::path> ini;        // the player's Skyrim.ini
};

// What the preview reads of the game folder itself, once, for every choice below.
struct GameFolderContents {
  std::filesystem::path path;
  DataFolderListing data;                // the mod files in its Data folder
  std::optional<DecodedText> ownIni;     // its own Skyrim.ini; none when it has no readable one
  bool playerFilesInGameFolder = false;  // that INI keeps plugins.txt and Skyrim.ini here
};

// Lists Data and reads the folder's Skyrim.ini. A folder that is missing or cannot be listed gives
// an empty listing (CheckGameFolder says why).
GameFolderContents ReadGameFolder(const std::filesystem::path& gameFolder);

// Why a game folder cannot be previewed, in one line that says what to give instead; empty when
// it can. `typed` is the folder as the user wrote it, for the message.
std::optional<std::string> CheckGameFolder(const GameFolderContents& gameFolder, std::string_view typed);

struct LoadOrderEntry {
  DataFile file;        // named as the list names it: the game opens it by that name
  bool master = false;  // its header has the master flag
  std::string why;      // why it loads there, for people
};

struct LoadOrderChoice {
  std::vector<LoadOrderEntry> files;      // in load order
  std::string source;                     // where the list of active files came from
  std::optional<std::string> assumption;  // what the preview had to assume, when no list was found
  std::vector<std::string> problems;      // what the game would do differently or could not load
};

// The active files in the game's order: the list found (the one named on the command line, else the
// profile's, else plugins.txt where the game keeps it) read and put in order by the game's rules;
// with no list, every plugin in Data, by modification time, under the same rules (an assumption the
// choice states). A list named but unreadable is an error (`error` set, nothing chosen).
LoadOrderChoice ChooseLoadOrder(const GameFolderContents& gameFolder, const SetupFiles& given,
                                const StandardFolders& folders, std::string& error);

// An archive list the game reads beside sResourceArchiveList, which the plugin does not read.
struct OtherArchiveList {
  std::string setting;  // "sResourceArchiveList2"
  std::string source;   // the INI file it came from
  std::string value;    // UTF-8
};

struct ArchiveListChoice {
  std::optional<GameName> value;  // sResourceArchiveList as the game reads it; empty when nothing gives it
  std::string source;             // the INI file it came from, or why it is absent
  std::vector<std::string> problems;
  std::vector<OtherArchiveList> otherLists;  // found by the same rule: the player's INI, else Skyrim_default.ini
};

// `[Archive] sResourceArchiveList` from the player's Skyrim.ini (the one named, else the profile's,
// else the one where the game keeps it); when that file lacks the key, or there is none, the game's
// built-in default, which Skyrim_default.ini in the game folder carries. An INI named but
// unreadable is an error.
ArchiveListChoice ChooseArchiveList(const GameFolderContents& gameFolder, const SetupFiles& given,
                                    const StandardFolders& folders, std::string& error);

}  // namespace rmf::mod_files
