#include "testsupport/reference_models.h"

#include <algorithm>

#include "host/literals.h"

namespace rmf::testsupport {

std::vector<std::string> CutBlocksLiterally(std::string text) {
  std::vector<std::string> blocks;
  for (;;) {
    const std::size_t open = text.find("[##");
    if (open == std::string::npos) return blocks;
    std::size_t close = text.find("##]");
    if (close == std::string::npos) return blocks;
    // In "[##]" the first closer starts at 1, inside the opener, so the search restarts at 3 and
    // finds none.
    if (close < open + 3) {
      close = text.find("##]", open + 3);
      if (close == std::string::npos) return blocks;
    }
    blocks.push_back(text.substr(open + 3, close - open - 3));
    // Erasing joins the text on both sides, which can form a new opener: "[#[##a##]#b##]" yields
    // "a", then "b".
    text.erase(open, close + 3 - open);
  }
}

AssetKeySet IndexEntriesLiterally(const std::vector<std::string>& entries, const RaceGroupMap& groups) {
  const std::string defaultName = DescrambleLiteral(lit::kDefaultGroup);
  AssetKeySet keys;
  for (const std::string& entry : entries)
    for (const auto& [name, group] : groups) {
      if (name == defaultName) continue;
      // The match runs before slashes are replaced, so the entry's separators must agree with the
      // folder's.
      if (entry.find(group.maleFolder) != std::string::npos || entry.find(group.femaleFolder) != std::string::npos) {
        std::string key = entry;
        std::replace(key.begin(), key.end(), '/', '\\');
        keys.insert(key);
      }
    }
  return keys;
}

}  // namespace rmf::testsupport
