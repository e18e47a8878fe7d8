// The plugin list read as the game reads plugins.txt and as a tools' loadorder.txt: for any bytes
// both readings keep the same names (only the problems differ, the game's reading having more); each name is usable
// (not empty, trimmed, no control character, no leading
// '*' or '#') and listed once ignoring letter case, on increasing lines; every problem is UTF-8 for
// people with no raw control character.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "mod_files/mod_list.h"
#include "mod_files/text_decoding.h"
#include "mod_files/utf8.h"
#include "mod_files/windows1252.h"

namespace {

using rmf::mod_files::ModList;

void Check(bool condition) {
  if (!condition) std::abort();
}

bool Same(const ModList& a, const ModList& b) {
  if (a.names.size() != b.names.size() || a.encoding != b.encoding) return false;
  for (std::size_t i = 0; i < a.names.size(); ++i)
    if (a.names[i].name.Bytes() != b.names[i].name.Bytes() || a.names[i].line != b.names[i].line) return false;
  return true;
}

// Control characters in Windows-1252 bytes: C0, DEL, and the five bytes the code page maps to C1.
bool HoldsControl1252(std::string_view name) {
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D)
      return true;
  }
  return false;
}

// The same in UTF-8: C0, DEL and U+0080-U+009F (C2 80-C2 9F).
bool HoldsControlUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F) return true;
    if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0) return true;
  }
  return false;
}

void CheckList(const ModList& list, std::string_view bytes) {
  const rmf::mod_files::DecodedText text = rmf::mod_files::DecodeText(bytes);
  Check(list.encoding == rmf::mod_files::EncodingName(text));
  std::size_t lines = 1;
  for (char c : text.utf8) lines += c == '\n';
  std::size_t previousLine = 0;
  std::set<std::string> folded;
  for (const rmf::mod_files::ListedName& listed : list.names) {
    const std::string& name = listed.name.Bytes();
    Check(!name.empty() && rmf::mod_files::TrimSpaces(name) == name && name.front() != '*' && name.front() != '#');
    Check(!HoldsControl1252(name));
    Check(rmf::mod_files::Utf8ToWindows1252(listed.name.Utf8()) == name && listed.name.Shown() == listed.name.Utf8());
    Check(listed.line > previousLine && listed.line <= lines);
    previousLine = listed.line;
    std::string key = name;
    for (char& c : key) c = rmf::mod_files::FoldWindows1252Case(c);
    Check(folded.insert(std::move(key)).second);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const ModList plugins = rmf::mod_files::ParseModList(bytes, "plugins.txt", true);
  const ModList loadOrder = rmf::mod_files::ParseModList(bytes, "loadorder.txt", false);
  CheckList(plugins, bytes);
  CheckList(loadOrder, bytes);
  Check(Same(plugins, loadOrder));
  Check(loadOrder.problems.size() <= plugins.problems.size());
  // The game's reading says the most; its messages stand for both.
  for (const std::string& problem : plugins.problems)
    Check(rmf::mod_files::IsValidUtf8(problem) && !HoldsControlUtf8(problem));
  return 0;
}
