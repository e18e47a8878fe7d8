#include "assets/folder_matcher.h"

#include <algorithm>

namespace rmf {
namespace {

using Node = FolderMatcher::Node;
constexpr std::uint32_t kNoNode = FolderMatcher::kNoNode;

std::size_t CommonPrefixLength(std::string_view a, std::string_view b) {
  const auto [mismatchA, mismatchB] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  return static_cast<std::size_t>(mismatchA - a.begin());
}

// The child of a node other than the root along `byte`, or kNoNode.
std::uint32_t Child(const FolderMatcher& m, std::uint32_t node, unsigned char byte) {
  std::uint32_t child = m.nodes[node].firstChild;
  while (child != kNoNode && m.nodes[child].byte != byte) child = m.nodes[child].nextSibling;
  return child;
}

// Where the automaton goes from `node` on `byte`: down to a child, or along failure links to the
// longest suffix that continues with it (the root at worst).
std::uint32_t Next(const FolderMatcher& m, std::uint32_t node, unsigned char byte) {
  while (node != 0) {
    const std::uint32_t child = Child(m, node, byte);
    if (child != kNoNode) return child;
    node = m.nodes[node].failure;
  }
  return m.rootNext[byte];
}

// Sorted distinct folders share each prefix with their predecessor, so the trie is built without
// searching for children, and its exact size is known before anything is allocated.
void BuildTrie(const std::vector<std::string_view>& sorted, FolderMatcher& m) {
  std::size_t nodeCount = 1;
  for (std::size_t i = 0; i < sorted.size(); ++i)
    nodeCount += sorted[i].size() - (i == 0 ? 0 : CommonPrefixLength(sorted[i - 1], sorted[i]));
  m.nodes.reserve(nodeCount);
  m.nodes.emplace_back();

  std::vector<std::uint32_t> path = {0};  // the previous folder's nodes, by depth
  std::string_view previous;
  for (std::string_view folder : sorted) {
    path.resize(CommonPrefixLength(previous, folder) + 1);
    for (std::size_t depth = path.size() - 1; depth < folder.size(); ++depth) {
      const auto node = static_cast<std::uint32_t>(m.nodes.size());
      Node child;
      child.byte = static_cast<unsigned char>(folder[depth]);
      child.nextSibling = m.nodes[path.back()].firstChild;
      m.nodes[path.back()].firstChild = node;
      m.nodes.push_back(child);
      path.push_back(node);
    }
    m.nodes[path.back()].accepting = true;
    previous = folder;
  }
}

}  // namespace

FolderMatcher BuildFolderMatcher(std::vector<std::string_view> folders) {
  FolderMatcher m;
  std::sort(folders.begin(), folders.end());
  folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
  BuildTrie(folders, m);
  folders = {};  // released before the breadth-first pass takes its 4 bytes per node
  for (std::uint32_t child = m.nodes[0].firstChild; child != kNoNode; child = m.nodes[child].nextSibling)
    m.rootNext[m.nodes[child].byte] = child;

  // Breadth first, so that every shorter suffix has its failure link before it is followed.
  std::vector<std::uint32_t> order;
  order.reserve(m.nodes.size());
  order.push_back(0);
  for (std::size_t head = 0; head < order.size(); ++head) {
    const std::uint32_t parent = order[head];
    for (std::uint32_t child = m.nodes[parent].firstChild; child != kNoNode; child = m.nodes[child].nextSibling) {
      Node& node = m.nodes[child];
      node.failure = parent == 0 ? 0 : Next(m, m.nodes[parent].failure, node.byte);
      if (m.nodes[node.failure].accepting) node.accepting = true;
      order.push_back(child);
    }
  }
  return m;
}

bool ContainsAnyFolder(const FolderMatcher& matcher, std::string_view text) {
  if (matcher.nodes.empty()) return false;
  if (matcher.nodes[0].accepting) return true;
  std::uint32_t node = 0;
  for (char c : text) {
    node = Next(matcher, node, static_cast<unsigned char>(c));
    if (matcher.nodes[node].accepting) return true;
  }
  return false;
}

std::size_t FolderMatcherBytes(const FolderMatcher& matcher) { return matcher.nodes.capacity() * sizeof(Node); }

}  // namespace rmf
