// The benchmark DLL replaces the global operator new and delete so that it can tell how much C++
// heap the plugin's code holds: only blocks allocated while counting is on are counted (and
// uncounted when freed, whenever that happens).
#pragma once

#include <cstddef>

namespace rmf::bench {

struct HeapCount {
  std::size_t live = 0;         // counted bytes not yet freed
  std::size_t peak = 0;         // highest `live` since the last ResetPeak
  std::size_t allocations = 0;  // counted allocations
};

void SetCounting(bool on);
bool Counting();
HeapCount CountedHeap();
void ResetPeak();  // peak = live

// Counting is off while one of these lives (the game's own work inside a plugin call).
class CountingPaused {
 public:
  CountingPaused() : was_(Counting()) { SetCounting(false); }
  ~CountingPaused() { SetCounting(was_); }
  CountingPaused(const CountingPaused&) = delete;
  CountingPaused& operator=(const CountingPaused&) = delete;

 private:
  bool was_;
};

}  // namespace rmf::bench
