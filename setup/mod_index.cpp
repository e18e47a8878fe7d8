/*
 * Compares mod file names and turns a position in the load order into a one-byte mod index.
 */
#include "setup/mod_index.h"

#include "assets/asset_path.h"

namespace rmf {

bool IsModNamed(std::string_view fileName, std::string_view name) { return EqualIgnoringAsciiCase(fileName, name); }

int ModPositionByName(const std::vector<std::string_view>& fileNames, std::string_view name) {
  for (std::size_t i = 0; i < fileNames.size(); ++i) {
    if (IsModNamed(fileNames[i], name)) return static_cast<int>(i);
  }
  return -1;
}

std::uint8_t ModIndexAtPosition(int position) {
  // The range is tested before the cast, since position 256 would otherwise wrap to index 0.
  return position < 0 || position >= kModNotLoaded ? kModNotLoaded : static_cast<std::uint8_t>(position);
}

}  // namespace rmf
