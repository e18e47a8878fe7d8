// The publication checker: watches the order in which a plugin publishes what it appends to arrays
// that game threads read without a lock. The array of every list the list factory makes while the
// checker is on, the addon array of every armor and the race array of every addon made meanwhile,
// and every game heap block such an array's slot pointer comes to name, sit on write-protected
// pages (the page heap gives each object its own). Each store to them faults, completes under the trap flag, and
// the state a game reader would find right after it is checked, whatever order the reader loads the
// three array words in:
// - capacity never exceeds the slots of the block the slot pointer names, count exceeds neither;
// - every slot below the count holds a form (or null), never heap fill;
// - a block the pointer comes to name holds what the block it replaces held below the count;
// - a block once named is never changed below the highest count published with it, nor freed: a
//   merged list's never (a reader may still hold it), a game array's not while the array names it.
// Violations are simulator diagnostics. Off by default: a test or scenario turns it on before the
// game and the plugin make what it should watch. While one store completes its page is writable, so a second writer to
// the same page would go unseen: game threads only read these lists.
#pragma once

#include <cstddef>

#include "sim/checks/watched_game.h"

namespace rmf::sim {

// Needs the page heap (a diagnostic says so when it is off).
void StartPublicationChecker();
// Lifts every protection and forgets every list and block; Reset() stops the checker too.
void StopPublicationChecker();
// Stores to watched pages seen since the checker started.
std::size_t PublicationStoresObserved();

// Watches a list from now on (no effect while the checker is off). The list factory calls it for
// every list it makes.
void WatchListPublication(ListForm* list);

// Watches a game array the plugin appends to (an armor's addons, an addon's races); the forms'
// constructors call it.
void WatchArrayPublication(HostArray* array, const void* owner);

// Called by the game heap before it frees or retires a block.
void PublicationCheckerBlockFreed(const void* block);

}  // namespace rmf::sim
