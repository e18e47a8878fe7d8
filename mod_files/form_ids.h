// Form IDs across files. In a file, the top byte of a form ID indexes the file's own list: its
// masters in order, then the file itself. In the loaded game it is the load-order position of
// that file.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rmf::mod_files {

// Load-order position 0xFF means "not loaded", so positions stop at 0xFE.
inline constexpr std::size_t kMaxLoadOrderPositions = 0xFF;

struct FormIdMap {
  // By file index (masters, then the file itself): its load-order position, or empty when that
  // file is not in the load order (or lies past the positions a byte can give).
  std::vector<std::optional<std::uint8_t>> positions;
};

// For the file at `position` of `loadOrder` (file names, in load order): looks each master up
// among the files loaded before it, comparing names with ASCII letters folded as Windows compares
// file names. A master loaded after the file, or not at all, stays unmapped.
FormIdMap MakeFormIdMap(std::span<const std::string> masters, std::size_t position,
                        std::span<const std::string> loadOrder);

// Eight upper-case hexadecimal digits, as editors show form IDs.
std::string FormIdText(std::uint32_t formId);

// The load-order form ID of `storedId`; empty when its file index names no file of the list, or
// names a file that is not loaded.
std::optional<std::uint32_t> ToLoadOrderFormId(const FormIdMap& map, std::uint32_t storedId);

}  // namespace rmf::mod_files
