// The player's list of active mod files (plugins.txt): one file name a line, in load order.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "mod_files/game_name.h"

namespace rmf::mod_files {

struct ListedName {
  GameName name;
  std::size_t line = 0;
};

struct ModList {
  std::vector<ListedName> names;      // in list order, each name once
  std::vector<std::string> problems;  // for people, in UTF-8: what the game would do otherwise
  std::string encoding;               // the encoding the bytes were read in
};

// Reads the list as the game does, and says where a player's file would mislead it. The game
// reads Windows-1252 text; a file saved in UTF-8 or UTF-16 is decoded from its own encoding here
// (a byte-order mark is dropped), with a problem for each name that the game would read
// differently. Lines: CR LF or LF; spaces around a name trimmed; blank lines and lines starting
// with "#" skipped. A problem, and the line left out, for: a name the code page cannot hold, a
// line with control characters, a name starting with "*" (later editions' mark of an active file;
// this game takes it as part of the name, which no file can have). A name listed again (letter
// case ignored) keeps its first place, with a problem. `label` names the file in messages;
// `readByGame` is false for a list the game never reads (a tools' loadorder.txt, in UTF-8), whose
// encoding then misleads nothing.
ModList ParseModList(std::string_view bytes, std::string_view label, bool readByGame = true);

}  // namespace rmf::mod_files
