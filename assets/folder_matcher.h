// Finds whether a text contains any of a set of folder names, in one pass over the text whatever
// the number of folders (an Aho-Corasick automaton over the distinct folder texts).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace rmf {

struct FolderMatcher {
  static constexpr std::uint32_t kNoNode = 0xFFFFFFFFu;
  // One trie node per distinct prefix of the folders; node 0 is the root. Children are linked as
  // a list: a dense row per node would cost 4 bytes per node for every byte value that occurs in
  // any folder (hundreds of bytes per node for texts with many different bytes).
  struct Node {
    std::uint32_t firstChild = kNoNode;
    std::uint32_t nextSibling = kNoNode;
    std::uint32_t failure = 0;  // the node of this node's longest proper suffix that is in the trie
    unsigned char byte = 0;     // the byte on the edge from the parent
    bool accepting = false;     // a folder ends here or at a node on the failure chain
  };
  std::vector<Node> nodes;
  // The root's transitions for every byte (0 when the root has no such child): matching restarts
  // at the root after most bytes of a text.
  std::array<std::uint32_t, 256> rootNext{};
};

// The matcher's memory, as documented in docs/benchmarks.md: 16 bytes per node, at most one node
// per byte of the distinct folders plus the root, allocated once at its exact size, and the root's
// 1 KiB row; while it is built, 4 more bytes per node and one string view per distinct folder. A
// text of n bytes costs at most 2n moves between nodes (each looking through at most 256 children).
static_assert(sizeof(FolderMatcher::Node) == 16);
FolderMatcher BuildFolderMatcher(std::vector<std::string_view> folders);

// True when some folder occurs in `text` as a byte-wise substring; an empty folder occurs in every
// text. A default-constructed matcher holds no folder.
bool ContainsAnyFolder(const FolderMatcher& matcher, std::string_view text);

// Bytes held by the matcher's node table (its capacity, so what the heap really gave it).
std::size_t FolderMatcherBytes(const FolderMatcher& matcher);

}  // namespace rmf
