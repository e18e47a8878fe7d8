// A game thread that changes the game's lists and form array while the plugin works, as the real
// game's threads do, sharing no lock with the plugin: entries appended and removed, second arrays
// installed, replaced and removed, collected forms added to the data handler's form array and
// references to one another added to them. Every change goes through the game's own array growth, which frees
// what it has outgrown at once (inaccessible with the page heap).
#pragma once

#include <atomic>
#include <cstdint>
#include <set>
#include <thread>
#include <vector>

#include "sim/layouts.h"

namespace rmf::sim {

struct GameWriterPlan {
  std::vector<ListForm*> lists;            // lists whose entries and second arrays change
  std::vector<void*> entries;              // the forms those lists may hold (all with form IDs)
  std::vector<ListForm*> referencedLists;  // lists the added collected forms refer to
  std::uint32_t firstNewFormId = 0;        // IDs for the collected forms added meanwhile
  std::uint32_t seed = 1;
  // The page heap never hands an address out twice, and each change takes one or two blocks of
  // at least two pages, so a 32-bit game runs out of addresses after about 290,000 changes
  // (measured in the stress test); the writer stops changing well before that.
  std::uint64_t maxChanges = 200000;
};

class GameWriter {
 public:
  explicit GameWriter(GameWriterPlan plan);  // starts the thread
  ~GameWriter();                             // stops and joins it
  GameWriter(const GameWriter&) = delete;
  GameWriter& operator=(const GameWriter&) = delete;

  std::uint64_t Changes() const { return changes_.load(); }
  // Whether the writer is still changing the game (it stops after the plan's maxChanges).
  bool Changing() const { return changes_.load() < plan_.maxChanges; }
  // Every form that any of the lists may have held at some moment: what they held at the start
  // and the plan's entries.
  const std::set<const void*>& EverListed() const { return everListed_; }

 private:
  void Run();

  GameWriterPlan plan_;
  std::set<const void*> everListed_;
  std::atomic<bool> stop_{false};
  std::atomic<std::uint64_t> changes_{0};
  std::thread thread_;
};

}  // namespace rmf::sim
