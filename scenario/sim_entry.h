// The common frame of the DLLs that SkyrimSim.exe runs (the scenario runner, the preview): their
// command-line paths, the game installed, the work run with every exception reported, and the
// process ended as the game's own exit ends it.
#pragma once

#include <functional>
#include <string>

namespace rmf::sim {

// Installs the simulated game, runs `work` and ends the process with its status (2 when the game
// cannot be installed or `work` throws; the exception's text follows `context` on stderr). Never
// returns: the plugin's detached thread may be starting or sleeping, and ending the process from
// here never waits on it (a plain return can hang in the loader's shutdown when that thread was in
// its start-up).
// The full path of `path` (relative to the current directory), or `path` itself when it has none
// that fits MAX_PATH: command-line paths are made absolute before a run changes directory.
std::string AbsolutePath(const std::string& path);

[[noreturn]] void RunGameAndExit(const std::string& context, const std::function<int()>& work);

}  // namespace rmf::sim
