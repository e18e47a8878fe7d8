// The background pass that merges the companions' lists and redirects references to them.
#pragma once

#include <chrono>
#include <cstdint>

#include "host/host.h"

namespace rmf {

// The background thread polls the watched list this often, and runs its pass once a change has
// stayed this long.
inline constexpr std::chrono::milliseconds kPollInterval{1000};
inline constexpr std::chrono::milliseconds kSettleTime{3000};

// The watched list's own count plus its second array's count.
std::uint32_t ListTotal(const host::ListForm& list);

// Polls the watched list every kPollInterval; after a change has settled for kSettleTime, runs a pass.
void SyncThreadMain() noexcept;
// One pass: merge, collect, redirect. False when it was abandoned because a game thread changed
// an array while it was read (what was merged stays; the next pass completes it), or when a game
// thread changed a list reference that the pass was redirecting (the game's change stays).
bool SyncLists();

// Forgets what the passes remembered about the merged lists (for tests that build a new game).
void ResetListPassMemory();

// Starts SyncThreadMain on a detached thread when there is a watched list to poll.
void StartSyncThread();

}  // namespace rmf
