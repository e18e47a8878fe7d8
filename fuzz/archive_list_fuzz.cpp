// The archive-list setting, mod archive patterns, and the one-pass archive index against the
// per-group substring rule. Input: a setting value, then after a NUL byte, group folders and
// entries, one per line (lines starting with '>' are folders, the rest entries).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "assets/archive_list.h"
#include "assets/asset_index.h"
#include "host/literals.h"
#include "setup/directive_parser.h"
#include "testsupport/reference_models.h"

namespace {

// Aborts unless each comma separates two pieces, empty ones included: "a,,b" has two commas and
// must give three paths, and an empty value must give one.
void CheckSplit(std::string_view value) {
  const std::vector<std::string> paths = rmf::SplitArchiveList(value);
  std::size_t commas = 0;
  for (char c : value) commas += c == ',';
  if (paths.size() != commas + 1) std::abort();
  const std::string prefix = rmf::DescrambleLiteral(rmf::lit::kDataFolder) + '\\';
  for (const std::string& path : paths) {
    if (path.compare(0, prefix.size(), prefix) != 0) std::abort();
    // The prefix check above must come first: substr throws when the path is shorter than the
    // prefix.
    const std::string_view piece = std::string_view(path).substr(prefix.size());
    // A piece may be empty, and front() and back() need at least one character.
    if (!piece.empty() && (piece.front() == ' ' || piece.back() == ' ')) std::abort();
  }
  const std::string pattern = rmf::ArchivePatternForMod(value);
  if (pattern.size() > value.size() + 5) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = input.find('\0');
  // Without a NUL, nul is npos and substr takes the whole input as the setting value.
  CheckSplit(input.substr(0, nul));
  if (nul == std::string_view::npos) return 0;

  // These tables are globals that outlive a call, so both are emptied to keep one input's result
  // independent of the inputs before it.
  rmf::RaceGroupMap& groups = rmf::g_raceGroups;
  groups.clear();
  rmf::g_archiveFileIndex.clear();
  rmf::SeedDefaultGroup(groups);
  std::vector<std::string> folders;
  std::vector<std::string> entries;
  std::string_view rest = input.substr(nul + 1);
  // A blank line becomes an empty entry, but a final newline adds none: "a\n\nb\n" gives "a", ""
  // and "b".
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    if (!line.empty() && line.front() == '>') {
      folders.emplace_back(line.substr(1));
    } else {
      entries.emplace_back(line);
    }
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  // Folders pair up by position: 0 and 1 become the male and female folders of G0, 2 and 3 those
  // of G1. With an odd count, the last group gets no female folder here.
  for (std::size_t i = 0; i < folders.size(); ++i) {
    rmf::RaceGroup& group = groups["G" + std::to_string(i / 2)];
    group.name = "G" + std::to_string(i / 2);
    (i % 2 == 0 ? group.maleFolder : group.femaleFolder) = folders[i];
  }
  rmf::IndexArchiveEntries(entries, rmf::GroupMeshFolders(groups));
  if (rmf::g_archiveFileIndex != rmf::testsupport::IndexEntriesLiterally(entries, groups)) std::abort();
  return 0;
}
