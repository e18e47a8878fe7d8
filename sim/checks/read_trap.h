// The read trap: stops one thread at each of its accesses to chosen blocks of game memory, before
// the access happens, so that a game action can be applied at that very moment. The pages of the
// watched blocks are made inaccessible (the page heap gives each block pages of its own); an access
// faults, a vectored handler (ahead of every frame handler, a plugin's own guard included) reports
// the access, lets the caller act, and completes the access under the trap flag, after which the
// page is watched again. An access the game itself makes (InGameCode) is completed unreported.
// Everything a run does is deterministic: the same code over the same game stops at the same
// accesses in the same order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace rmf::sim {

struct WatchedBlock {
  const void* address = nullptr;
  std::size_t size = 0;
  int tag = 0;  // the caller's name for the block
};

struct TrappedAccess {
  std::uint32_t ordinal = 0;  // 0 for the first reported access of the run
  const void* address = nullptr;
  int tag = 0;             // of the watched block that holds the address
  std::size_t offset = 0;  // within that block
  bool write = false;
};

struct ReadTrapHooks {
  // The blocks to watch: asked when the trap starts and after every action (blocks come and go
  // with the game's changes).
  std::function<std::vector<WatchedBlock>()> blocks;
  // Called at each access before it happens, with the watches on (it must not touch the watched
  // blocks): whether to act at this access.
  std::function<bool(const TrappedAccess&)> actHere;
  // The game's change at that moment: runs on the trapped thread with every watch lifted. It must
  // not raise.
  std::function<void(const TrappedAccess&)> act;
};

// Watches for the calling thread while it lives; one trap at a time.
class ReadTrap {
 public:
  explicit ReadTrap(ReadTrapHooks hooks);
  ~ReadTrap();
  ReadTrap(const ReadTrap&) = delete;
  ReadTrap& operator=(const ReadTrap&) = delete;

  // Accesses reported so far.
  std::uint32_t Accesses() const;

  struct State;  // the handler's, defined where it is used

 private:
  State* state_ = nullptr;
};

}  // namespace rmf::sim
