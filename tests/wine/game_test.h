// Fixture for tests that run inside the simulated game: every test starts with a fresh game.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "sim/game.h"

namespace rmf::test {

class GameTest : public ::testing::Test {
 protected:
  void SetUp() override { rmf::sim::Reset(); }
  void TearDown() override {
    rmf::sim::CheckKeptModelPaths();
    EXPECT_EQ(rmf::sim::Diagnostics(), std::vector<std::string>{}) << "the game saw calls it would not survive";
  }
};

// One choice of the game's unknown behaviours for one test, whatever the run chose (the runner's
// --model-paths, --cells-filled, ...): set at construction, the run's put back at destruction.
template <class Value, Value (*Get)(), void (*Set)(Value)>
class ScopedGameChoice {
 public:
  explicit ScopedGameChoice(Value value) : previous_(Get()) { Set(value); }
  ~ScopedGameChoice() { Set(previous_); }
  ScopedGameChoice(const ScopedGameChoice&) = delete;
  ScopedGameChoice& operator=(const ScopedGameChoice&) = delete;

 private:
  Value previous_;
};

using ScopedModelPathMode =
    ScopedGameChoice<rmf::sim::ModelPathMode, &rmf::sim::GetModelPathMode, &rmf::sim::SetModelPathMode>;
// A game that has not started takes it at once.
using ScopedCellsFilled = ScopedGameChoice<rmf::sim::CellsFilled, &rmf::sim::GetCellsFilled, &rmf::sim::SetCellsFilled>;
using ScopedMessagingOffered = ScopedGameChoice<bool, &rmf::sim::MessagingOffered, &rmf::sim::SetMessagingOffered>;
using ScopedHeapFailure = ScopedGameChoice<rmf::sim::HeapFailure, &rmf::sim::GetHeapFailure, &rmf::sim::SetHeapFailure>;
using ScopedSettingKeys = ScopedGameChoice<rmf::sim::SettingKeys, &rmf::sim::GetSettingKeys, &rmf::sim::SetSettingKeys>;

// DLLs built beside the simulated game's executable.
std::string BesideExecutable(const std::string& fileName);

}  // namespace rmf::test
