// INI lookups: for the settings the preview reads, or a section and key taken from the input, in
// the text as read (decoded, as the preview reads it, and as raw bytes). A value found is trimmed,
// one line of the text, the same whatever the ASCII case of the names asked for, and stays the
// answer when more lines follow; a section put in front of the text wins.
// Input: "section NUL key NUL text" asks for that key; input with fewer than two NULs is the text,
// asked for the fixed settings.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "mod_files/ini_value.h"
#include "mod_files/text_decoding.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

std::string Flipped(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return out;
}

// A name that a line "name=..." or "[name]" gives back unchanged.
bool PlainName(std::string_view name) {
  if (name.empty() || rmf::mod_files::TrimSpaces(name) != name) return false;
  if (name.front() == ';' || name.front() == '#' || name.front() == '[') return false;
  for (char c : name)
    if (c == '=' || c == ']' || c == '\n' || c == '\r') return false;
  return true;
}

void CheckLookup(std::string_view text, std::string_view section, std::string_view key) {
  const std::optional<std::string> value = rmf::mod_files::IniValue(text, section, key);
  Check(rmf::mod_files::IniValue(text, section, key) == value);
  Check(rmf::mod_files::IniValue(text, Flipped(section), Flipped(key)) == value);
  if (value) {
    Check(rmf::mod_files::TrimSpaces(*value) == *value);
    Check(value->find('\n') == std::string::npos && text.find(*value) != std::string_view::npos);
    const std::string longer = std::string(text) + "\n[" + std::string(section) + "]\n" + std::string(key) + "=other\n";
    Check(rmf::mod_files::IniValue(longer, section, key) == value);
  }
  if (PlainName(section) && PlainName(key)) {
    const std::string first = "[" + std::string(section) + "]\n" + std::string(key) + "= given \n" + std::string(text);
    Check(rmf::mod_files::IniValue(first, section, key) == std::optional<std::string>("given"));
  }
}

void CheckText(std::string_view text, const std::optional<std::pair<std::string_view, std::string_view>>& asked) {
  if (asked) {
    CheckLookup(text, asked->first, asked->second);
    return;
  }
  CheckLookup(text, "Archive", "sResourceArchiveList");
  CheckLookup(text, "General", "bUseMyGamesDirectory");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::optional<std::pair<std::string_view, std::string_view>> asked;
  const std::size_t first = input.find('\0');
  const std::size_t second = first == std::string_view::npos ? first : input.find('\0', first + 1);
  if (second != std::string_view::npos) {
    asked.emplace(input.substr(0, first), input.substr(first + 1, second - first - 1));
    input.remove_prefix(second + 1);
  }
  CheckText(rmf::mod_files::DecodeText(input).utf8, asked);
  CheckText(input, asked);
  return 0;
}
