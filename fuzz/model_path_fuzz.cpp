// Model path resolution over groups and an index derived from the input: it always ends (cycles
// included), and a path found in a folder really is indexed. Input: a directive description, then
// after a NUL byte, lines that are both loose index keys (lower-cased) and source paths.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "assets/asset_index.h"
#include "assets/asset_path.h"
#include "host/literals.h"
#include "setup/directive_parser.h"
#include "setup/model_path.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = input.find('\0');
  const std::string_view description = input.substr(0, nul);

  rmf::g_raceGroups.clear();
  rmf::g_looseFileIndex.clear();
  rmf::g_archiveFileIndex.clear();
  const rmf::RaceLookup noRaces = [](std::uint32_t) -> rmf::host::RaceForm* { return nullptr; };
  // Twice: the second reading redefines groups in place, which is what makes cycles possible.
  rmf::ParseDirectiveText(description, 0, noRaces, rmf::g_raceGroups);
  rmf::ParseDirectiveText(description, 1, noRaces, rmf::g_raceGroups);

  std::vector<std::string> sources;
  std::string_view rest = nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);
  const std::string meshFolder = rmf::DescrambleLiteral(rmf::lit::kMeshFolder);
  while (!rest.empty() && sources.size() < 16) {
    const std::size_t end = rest.find('\n');
    sources.emplace_back(rest.substr(0, end));
    rmf::g_looseFileIndex.insert(rmf::LowerAscii(meshFolder + '\\' + sources.back()));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  sources.emplace_back("x_1.nif");

  for (const auto& [name, group] : rmf::g_raceGroups) {
    if (rmf::IsDefaultGroup(group)) continue;
    for (const rmf::Sex sex : rmf::kBothSexes)
      for (const std::string& source : sources)
        for (std::uint8_t flag : {std::uint8_t{0}, std::uint8_t{1}}) {
          const rmf::ResolvedModelPath resolved = rmf::ResolveVariantModelPath(group, sex, source, flag);
          if (!resolved.reachedDefault && !rmf::MeshPresent(meshFolder + '\\' + resolved.path)) std::abort();
          if (resolved.reachedDefault && flag == 0 && resolved.path != source) std::abort();
        }
  }
  return 0;
}
