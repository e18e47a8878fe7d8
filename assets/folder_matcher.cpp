#include "assets/folder_matcher.h"

#include <queue>

namespace rmf {

FolderMatcher BuildFolderMatcher(const std::vector<std::string_view>& folders) {
  FolderMatcher m;
  for (std::string_view folder : folders)
    for (char c : folder) {
      auto& cls = m.byteClass[static_cast<unsigned char>(c)];
      if (cls == 0) cls = static_cast<std::uint16_t>(m.classCount++);
    }
  const std::size_t width = m.classCount;
  constexpr std::uint32_t kNone = 0xFFFFFFFFu;

  // Trie of all folders; kNone marks a missing edge until the table is completed below.
  m.next.assign(width, kNone);
  m.accepting.assign(1, false);
  for (std::string_view folder : folders) {
    std::uint32_t state = 0;
    for (char c : folder) {
      const std::size_t slot = state * width + m.byteClass[static_cast<unsigned char>(c)];
      if (m.next[slot] == kNone) {
        m.next[slot] = static_cast<std::uint32_t>(m.accepting.size());
        m.accepting.push_back(false);
        m.next.resize(m.next.size() + width, kNone);
      }
      state = m.next[slot];
    }
    m.accepting[state] = true;
  }

  // Breadth first: complete every missing edge through the failure link and inherit acceptance
  // from it, so matching needs one table lookup per byte.
  std::vector<std::uint32_t> failure(m.accepting.size(), 0);
  std::queue<std::uint32_t> pending;
  for (std::size_t cls = 0; cls < width; ++cls) {
    std::uint32_t& target = m.next[cls];
    if (target == kNone) {
      target = 0;
    } else {
      failure[target] = 0;
      pending.push(target);
    }
  }
  while (!pending.empty()) {
    const std::uint32_t state = pending.front();
    pending.pop();
    if (m.accepting[failure[state]]) m.accepting[state] = true;
    for (std::size_t cls = 0; cls < width; ++cls) {
      const std::uint32_t fallback = m.next[failure[state] * width + cls];
      std::uint32_t& target = m.next[state * width + cls];
      if (target == kNone) {
        target = fallback;
      } else {
        failure[target] = fallback;
        pending.push(target);
      }
    }
  }
  return m;
}

bool ContainsAnyFolder(const FolderMatcher& matcher, std::string_view text) {
  if (matcher.accepting[0]) return true;
  std::uint32_t state = 0;
  for (char c : text) {
    state = matcher.next[state * matcher.classCount + matcher.byteClass[static_cast<unsigned char>(c)]];
    if (matcher.accepting[state]) return true;
  }
  return false;
}

}  // namespace rmf
