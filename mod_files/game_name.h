// A name as the game knows it: a mod file's or an archive's. The game opens and compares names as
// Windows-1252 bytes; people read them in UTF-8. Both forms, and the key the game compares by, are
// made once, where the name comes in (a directory entry, a line of a plugin list, an INI value, a
// master named in a file's header); whatever decides the setup then passes the name on as it is.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace rmf::mod_files {

class GameName {
 public:
  // Bytes as the game stores them (a file header's master, a name of the game's own): every byte
  // string is a name.
  static GameName FromBytes(std::string bytes);
  // Text decoded into UTF-8, kept as it is; none when the code page cannot hold a character of it
  // (the game cannot open a file of that name).
  static std::optional<GameName> FromUtf8(std::string_view utf8);
  // The same text as the game reads it through Windows' conversion: a character the code page
  // cannot hold becomes '?'.
  static GameName AsGameReads(std::string_view utf8);
  // A directory entry's file name, taken from the path itself (never through the process's narrow
  // code page); none when the code page cannot hold it.
  static std::optional<GameName> FromPath(const std::filesystem::path& path);

  const std::string& Bytes() const { return bytes_; }  // Windows-1252, as the game opens the file
  const std::string& Utf8() const { return utf8_; }    // for people
  const std::string& Shown() const { return shown_; }  // UTF-8 with control characters escaped, for reports

  // Whether the game takes both for one file: letter case folded as Windows folds file names of
  // the code page.
  bool SameAs(const GameName& other) const { return folded_ == other.folded_; }
  // The name with its letter case folded: a key under which the game's same name is found.
  const std::string& Folded() const { return folded_; }

 private:
  GameName(std::string bytes, std::string utf8);

  std::string bytes_;
  std::string utf8_;
  std::string shown_;
  std::string folded_;
};

}  // namespace rmf::mod_files
