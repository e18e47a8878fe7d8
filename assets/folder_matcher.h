// Finds whether a text contains any of a set of folder names, in one pass over the text whatever
// the number of folders (an Aho-Corasick automaton over the distinct folder texts).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace rmf {

struct FolderMatcher {
  // Bytes that occur in no folder share column 0.
  std::array<std::uint16_t, 256> byteClass{};
  std::size_t classCount = 1;
  // next[state * classCount + class]: the completed transition table; state 0 is the root.
  std::vector<std::uint32_t> next;
  // Some folder ends at this state or at one of its suffix states.
  std::vector<bool> accepting;
};

FolderMatcher BuildFolderMatcher(const std::vector<std::string_view>& folders);

// True when some folder occurs in `text` as a byte-wise substring; an empty folder occurs in every
// text.
bool ContainsAnyFolder(const FolderMatcher& matcher, std::string_view text);

}  // namespace rmf
