// Files and folders that runs of the simulated game leave in the temporary folder carry the tag of
// their run ("<prefix><tag>_...": process ID and creation time, since Wine hands out the same few
// process IDs again and again). Runs may share one temporary folder (one Wine prefix): a run removes
// only what runs that have ended left behind, never another live run's.
#pragma once

#include <string>

namespace rmf::sim {

// The temporary folder, with a trailing separator.
std::string TempFolder();

// This process's tag.
std::string RunTag();

// Removes the files and folders named "<prefix><tag>_..." whose run has ended.
void RemoveLeftoversOfEndedRuns(const std::string& prefix);

}  // namespace rmf::sim
