/*
 * Finds one setting in a single pass over the text, ending at the first matching key or at the
 * next differently named section header.
 */
#include "mod_files/ini_value.h"

#include "assets/asset_path.h"
#include "mod_files/text_decoding.h"

namespace rmf::mod_files {

std::optional<std::string> IniValue(std::string_view text, std::string_view section, std::string_view key) {
  bool inSection = false;
  bool sectionSeen = false;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = TrimSpaces(text.substr(0, end));
    // Consumed before any continue below, so every pass shortens the text and the loop ends.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      const std::size_t close = line.find(']');
      const bool matches =
          close != std::string_view::npos && EqualIgnoringAsciiCase(TrimSpaces(line.substr(1, close - 1)), section);
      // Only the first section of that name is read, as the profile reader does.
      if (inSection && !matches) return std::nullopt;
      // A repeated header turns inSection off, because sectionSeen is already set.
      inSection = matches && !sectionSeen;
      sectionSeen = sectionSeen || matches;
      continue;
    }
    // Only the first '=' splits: "a=b=c" gives "b=c", and "a=" an empty string rather than
    // nullopt.
    const std::size_t equals = line.find('=');
    if (inSection && equals != std::string_view::npos &&
        EqualIgnoringAsciiCase(TrimSpaces(line.substr(0, equals)), key))
      return std::string(TrimSpaces(line.substr(equals + 1)));
  }
  return std::nullopt;
}

}  // namespace rmf::mod_files
