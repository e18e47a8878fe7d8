// The page heap: each block on pages of its own, ending exactly where its last page ends and
// followed by a page that is never accessible, so a read past the block faults at once; a freed
// block's pages are given back and their addresses are not used again (unless the game heap's
// reuse is on), so a read of freed memory faults too. On by default; a run that must hold hundreds of thousands of
// objects (a benchmark) turns it off before it builds its game.
//
// Every block costs two mappings of the host kernel, whose count per process is limited (65530 on
// Linux by default), so the blocks of a game that is over are given back when the next one begins:
// tests build thousands of games in one process.
#pragma once

#include <cstddef>

namespace rmf::sim {

void SetPageHeap(bool on);
bool PageHeapOn();

// Zero-filled; null when the address space is exhausted.
void* PageAllocate(std::size_t size);
// Only for blocks from PageAllocate, with the size they were allocated with.
void PageFree(void* block, std::size_t size);
// Makes a block freed with PageFree accessible again at the same address (zero-filled); false
// when the pages cannot be had again.
bool PageRecommit(void* block, std::size_t size);

// A new game begins: the blocks of the one before become inaccessible, unless it was kept.
void PageHeapNewGame();
// The current game's blocks stay for the rest of the process: a plugin copy loaded into it has a
// thread that may read it until the process ends, and the game's first objects live as long.
void PageHeapKeepGame();

// Blocks the page heap has handed out so far.
std::size_t PageHeapBlockCount();

}  // namespace rmf::sim
