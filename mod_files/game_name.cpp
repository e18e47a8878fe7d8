/*
 * Makes a name's two text forms from whichever one comes in, then derives the escaped text and the
 * comparison key from them in the one constructor that all the factories reach.
 */
#include "mod_files/game_name.h"

#include <utility>

#include "mod_files/windows1252.h"

namespace rmf::mod_files {

// Every character the code page holds has one byte and back, so either form gives the other exactly.
GameName::GameName(std::string bytes, std::string utf8)
    : bytes_(std::move(bytes)), utf8_(std::move(utf8)), shown_(EscapeControls(utf8_)), folded_(bytes_) {
  // One byte is one character in this code page, so folding in place keeps the key's length.
  for (char& c : folded_) c = FoldWindows1252Case(c);
}

GameName GameName::FromBytes(std::string bytes) {
  std::string utf8 = Windows1252ToUtf8(bytes);
  return GameName(std::move(bytes), std::move(utf8));
}

std::optional<GameName> GameName::FromUtf8(std::string_view utf8) {
  std::optional<std::string> bytes = Utf8ToWindows1252(utf8);
  if (!bytes) return std::nullopt;
  return GameName(std::move(*bytes), std::string(utf8));
}

// The UTF-8 form is made again from the converted bytes, so people also see the '?'.
GameName GameName::AsGameReads(std::string_view utf8) { return FromBytes(*Utf8ToWindows1252(utf8, '?')); }

std::optional<GameName> GameName::FromPath(const std::filesystem::path& path) {
  const std::u8string name = path.filename().u8string();
  return FromUtf8(std::string_view(reinterpret_cast<const char*>(name.data()), name.size()));
}

}  // namespace rmf::mod_files
