/*
 * Turns the raw bytes of a list into ordered names and messages for people. ParseModList decodes
 * the whole text to UTF-8, cuts it into lines and hands those with content to LineReader, which
 * checks each name, drops repeats and appends to the same ModList. A line that cannot be used is
 * left out with a problem, and reading goes on.
 */
#include "mod_files/mod_list.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "mod_files/text_decoding.h"
#include "mod_files/utf8.h"
#include "mod_files/windows1252.h"

namespace rmf::mod_files {
namespace {

bool HoldsNonAscii(std::string_view text) {
  // Where char is signed, bytes from 0x80 up are negative and would fail the comparison without
  // the cast.
  return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

struct LineReader {
  ModList& list;
  std::string_view label;
  const DecodedText& text;
  bool readByGame;
  // The names kept, case folded, with their lines: searching the kept names instead made a huge
  // list take minutes.
  std::unordered_map<std::string, std::size_t> firstLines;

  void Problem(std::size_t line, const std::string& what) {
    list.problems.push_back(std::string(label) + ", line " + std::to_string(line) + ": " + what);
  }

  // The name of one line, or none (with a problem) when the game cannot use it.
  std::optional<GameName> Name(std::size_t line, std::string_view utf8) {
    // Escaping doubles as the test: a text that comes back changed held control characters.
    const std::string escaped = EscapeControls(utf8);
    const auto shown = [&] { return "'" + escaped + "'"; };  // made only for a problem
    if (escaped != utf8) {
      Problem(line, shown() + " holds control characters, which no file name can: left out (is this a plugin list?)");
      return std::nullopt;
    }
    // front() needs a non-empty text; ParseModList passes no blank lines.
    if (utf8.front() == '*') {
      Problem(line, shown() +
                        " starts with '*', the mark of an active file in later editions' lists; this game "
                        "takes it as part of the name, which no file can have: left out");
      return std::nullopt;
    }
    std::optional<GameName> name = GameName::FromUtf8(utf8);
    if (!name) {
      Problem(line, shown() + " holds characters outside Windows-1252: the game cannot load a file of that name");
      return std::nullopt;
    }
    // Only a warning: the name is still returned. Plain ASCII reads the same in both encodings,
    // and a file with a byte-order mark already has one problem for the whole list.
    if (readByGame && text.encoding == TextEncoding::kUtf8 && !text.byteOrderMark && HoldsNonAscii(utf8))
      Problem(line, shown() +
                        ": the file is saved in UTF-8, which the game reads as Windows-1252, so it would look for '" +
                        GameName::FromBytes(std::string(utf8)).Shown() +
                        "'; previewed as written: save the list in Windows-1252 (ANSI)");
    return name;
  }

  void Add(std::size_t line, std::string_view utf8) {
    std::optional<GameName> name = Name(line, utf8);
    if (!name) return;
    // emplace leaves an existing entry alone, so a third copy still reports the first line.
    // Rejected lines never get here and do not count as a first place.
    const auto [earlier, first] = firstLines.emplace(name->Folded(), line);
    if (!first) {
      Problem(line, "'" + std::string(utf8) + "' is listed again (first on line " + std::to_string(earlier->second) +
                        "), which upsets the game: kept at its first place");
      return;
    }
    list.names.push_back({std::move(*name), line});
  }
};

}  // namespace

ModList ParseModList(std::string_view bytes, std::string_view label, bool readByGame) {
  const DecodedText text = DecodeText(bytes);
  ModList list;
  list.encoding = EncodingName(text);
  // UTF-8 without a mark is left to the check on each name, since its ASCII names read correctly.
  if (readByGame && text.encoding != TextEncoding::kWindows1252 &&
      (text.byteOrderMark || text.encoding != TextEncoding::kUtf8))
    list.problems.push_back(std::string(label) + " is saved in " + list.encoding +
                            "; the game reads it as Windows-1252 text, where the first line or every name may read "
                            "differently: previewed as decoded; save the list in Windows-1252 (ANSI)");
  LineReader reader{list, label, text, readByGame, {}};
  std::string_view rest = text.utf8;
  for (std::size_t line = 1; !rest.empty(); ++line) {
    const std::size_t end = rest.find('\n');
    const std::string_view content = TrimSpaces(rest.substr(0, end));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (!content.empty() && content.front() != '#') reader.Add(line, content);
  }
  return list;
}

}  // namespace rmf::mod_files
