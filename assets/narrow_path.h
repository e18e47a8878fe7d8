// Conversion between std::filesystem paths and the narrow strings of the asset index. On Windows
// the filesystem library works in wide names while the game works in the process's narrow (ANSI)
// code page; elsewhere both are the same bytes.
#pragma once

#include <filesystem>
#include <string>

namespace rmf {

// Never throws on unmappable names: on Windows a wide name is converted with the ANSI code page
// and a character it cannot hold becomes that code page's default character ("?"), exactly as the
// narrow file-search functions report the name. Such a key names no file the game could open, so
// it can only be absent from queries.
std::string NarrowFromPath(const std::filesystem::path& path);
std::filesystem::path PathFromNarrow(const std::string& text);

}  // namespace rmf
