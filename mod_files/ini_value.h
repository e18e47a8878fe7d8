// A setting read from the text of an INI file, as the game reads its settings through Windows'
// profile functions.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rmf::mod_files {

// The value of `key` in `[section]` of an INI text (UTF-8), as Windows' profile reader finds it:
// section and key names compared ignoring ASCII case, the first matching key of the first such
// section, spaces around names and values trimmed, lines starting with ";" or "#" ignored.
std::optional<std::string> IniValue(std::string_view text, std::string_view section, std::string_view key);

}  // namespace rmf::mod_files
