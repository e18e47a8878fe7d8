// Straightforward, slow versions of rules that the library implements in a faster way; tests and
// fuzz targets compare both on many inputs.
#pragma once

#include <string>
#include <vector>

#include "assets/asset_index.h"
#include "setup/race_group.h"

namespace rmf::testsupport {

// Cuts directive blocks out of a working copy with find and erase, step by step, and returns the
// inner texts in order. A closing delimiter that starts before the end of the opener is skipped by
// searching again after the opener.
std::vector<std::string> CutBlocksLiterally(std::string text);

// For every entry and every group but the default group, in key order: if the entry contains the
// male folder or else the female folder, the entry with backslashes for slashes is a key.
AssetKeySet IndexEntriesLiterally(const std::vector<std::string>& entries, const RaceGroupMap& groups);

}  // namespace rmf::testsupport
