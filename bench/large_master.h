// A large generated master file, shaped like the game's own: a few megabytes of the record kinds
// the preview reads among hundreds of megabytes of others (statics, actors, and worldspace groups
// nested several deep with compressed records).
#pragma once

#include <cstdint>
#include <filesystem>
#include <utility>
#include <vector>

namespace rmf::bench {

struct LargeMasterShape {
  std::size_t keywords = 5000;
  std::size_t races = 100;
  std::size_t formLists = 500;
  std::size_t armors = 10000;
  std::size_t armorAddons = 15000;
  std::size_t statics = 500000;    // ~200 bytes each
  std::size_t actors = 20000;      // ~2 KB each
  std::size_t landscapes = 60000;  // compressed, ~4 KB each inflated, in nested groups
};

struct LargeMasterFacts {
  std::uint64_t fileSize = 0;
  std::uint64_t neededGroupBytes = 0;  // the top-level groups of the kinds the preview reads
  std::vector<std::pair<std::uint64_t, std::uint64_t>> neededGroups;  // offset and size of each
};

// Writes the file unless it is there already (delete it after changing the shape); returns its
// facts either way.
LargeMasterFacts WriteLargeMaster(const std::filesystem::path& path, const LargeMasterShape& shape = {});

}  // namespace rmf::bench
