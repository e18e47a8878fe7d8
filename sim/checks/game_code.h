// Marks the game's own work on the current thread. The game never allocates from the plugin's C++
// heap, so a test that makes the plugin's allocations fail must leave the simulator's alone.
#pragma once

namespace rmf::sim {

class GameCodeScope {
 public:
  GameCodeScope();
  ~GameCodeScope();
  GameCodeScope(const GameCodeScope&) = delete;
  GameCodeScope& operator=(const GameCodeScope&) = delete;
};

// True while a game function runs on this thread.
bool InGameCode();

}  // namespace rmf::sim
