// The archives a mod brings: the files in the data folder named after it (Windows file search, so
// outside the portable library).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rmf {

// Appends "<data folder>\<name>" for every match of the mod's archive pattern, in the order the
// file search gives them.
void AppendModArchives(std::string_view modFileName, std::vector<std::string>& paths);

}  // namespace rmf
