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

// No file call opens a path longer than this many UTF-16 units, whatever the long-path settings or
// prefixes: each hands the system a counted string whose length is a 16-bit byte count. Lower
// limits hold in practice but cannot be relied on: MAX_PATH does not bind under Wine, which opens
// relative paths of over a thousand characters and stops only at the Unix path limit (4,096
// bytes), the limit of Linux too, where the native tests run.
inline constexpr std::size_t kMaxOpenablePathUnits = 32767;

// True when `narrowPath` provably names nothing that can be opened: even after the system's
// normalisation has dropped every empty and "." component and every component's trailing dots
// and spaces (Windows and Wine do, so a root of any length made of "\." still opens), it is
// longer than kMaxOpenablePathUnits, counted as the platform's file calls see it. A path with a
// component that could name the parent is never reported: normalisation may drop what precedes it.
bool PathTooLongToOpen(const std::string& narrowPath);

}  // namespace rmf
