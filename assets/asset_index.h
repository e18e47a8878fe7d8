// The two halves of the asset index and the one question asked of them.
#pragma once

#include <set>
#include <string>

namespace rmf {

// Keys: paths relative to the data folder, A-Z lowered, backslash separated, starting with the
// mesh folder name. Filled once during setup, read-only afterwards.
extern std::set<std::string> g_looseFileIndex;
extern std::set<std::string> g_archiveFileIndex;
// Both indexes empty again, as at library load (for tests; the game never resets them).
void ResetAssetIndex();

// True when the path, A-Z lowered and otherwise unchanged, is a key of either index. Takes its
// argument by value: the caller's string is never changed and no further copy is made.
bool MeshPresent(std::string path);

// The same question for a path that the caller has already A-Z lowered; no copy is made, so a
// caller asking many questions can reuse one buffer.
bool MeshPresentLowered(const std::string& loweredPath);

}  // namespace rmf
