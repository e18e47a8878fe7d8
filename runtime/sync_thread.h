// The background pass that merges the companions' lists and redirects references to them.
#pragma once

#include <cstdint>

#include "plugin/host.h"

namespace rmf {

// The watched list's own count plus its second array's count.
std::uint32_t ListTotal(const host::ListForm& list);

// Polls the watched list once a second; after a change has settled for three seconds, runs a pass.
void SyncThreadMain() noexcept;
// One pass: merge, collect, redirect. False when it was abandoned because a game thread changed
// an array while it was read (what was merged stays; the next pass completes it).
bool SyncLists();

// Starts SyncThreadMain on a detached thread when there is a watched list to poll.
void StartSyncThread();

}  // namespace rmf
