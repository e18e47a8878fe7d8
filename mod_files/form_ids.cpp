/*
 * Translates form IDs from a file's own numbering to the load order's. MakeFormIdMap resolves each
 * file index once, and ToLoadOrderFormId then only swaps the top byte.
 */
#include "mod_files/form_ids.h"

#include <algorithm>
#include <cstdio>

#include "assets/asset_path.h"

namespace rmf::mod_files {
namespace {

// The first position below `before` that holds `name`.
std::optional<std::uint8_t> PositionOf(std::string_view name, std::size_t before,
                                       std::span<const std::string> loadOrder) {
  const std::string wanted = LowerAscii(std::string(name));
  // The cap at 0xFF positions keeps the cast to a byte below from losing bits.
  const std::size_t count = std::min({loadOrder.size(), kMaxLoadOrderPositions, before});
  for (std::size_t i = 0; i < count; ++i)
    if (LowerAscii(loadOrder[i]) == wanted) return static_cast<std::uint8_t>(i);
  return std::nullopt;
}

}  // namespace

FormIdMap MakeFormIdMap(std::span<const std::string> masters, std::size_t position,
                        std::span<const std::string> loadOrder) {
  FormIdMap map;
  // An unresolved master still takes an entry, since later indices depend on its place.
  for (const std::string& master : masters) map.positions.push_back(PositionOf(master, position, loadOrder));
  if (position < std::min(loadOrder.size(), kMaxLoadOrderPositions))
    map.positions.emplace_back(static_cast<std::uint8_t>(position));
  else
    map.positions.emplace_back();
  return map;
}

std::string FormIdText(std::uint32_t formId) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(formId));
  return text;
}

// With two masters at positions 0 and 1 and the file itself at 5, 0x02000800 has file index 2 and
// becomes 0x05000800.
std::optional<std::uint32_t> ToLoadOrderFormId(const FormIdMap& map, std::uint32_t storedId) {
  const std::size_t fileIndex = storedId >> 24;
  if (fileIndex >= map.positions.size() || !map.positions[fileIndex]) return std::nullopt;
  return std::uint32_t{*map.positions[fileIndex]} << 24 | (storedId & 0x00FFFFFF);
}

}  // namespace rmf::mod_files
