// Fixture for tests that run inside the simulated game: every test starts with a fresh game.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "sim/game.h"

namespace rmf::testing {

class GameTest : public ::testing::Test {
 protected:
  void SetUp() override { rmf::sim::Reset(); }
  void TearDown() override {
    rmf::sim::CheckKeptModelPaths();
    EXPECT_EQ(rmf::sim::Diagnostics(), std::vector<std::string>{}) << "the game saw calls it would not survive";
  }
};

// The game's model path mode for one test, whatever the run chose (--model-paths).
class ScopedModelPathMode {
 public:
  explicit ScopedModelPathMode(rmf::sim::ModelPathMode mode) : previous_(rmf::sim::GetModelPathMode()) {
    rmf::sim::SetModelPathMode(mode);
  }
  ~ScopedModelPathMode() { rmf::sim::SetModelPathMode(previous_); }
  ScopedModelPathMode(const ScopedModelPathMode&) = delete;
  ScopedModelPathMode& operator=(const ScopedModelPathMode&) = delete;

 private:
  rmf::sim::ModelPathMode previous_;
};

// DLLs built beside the simulated game's executable.
std::string BesideExecutable(const std::string& fileName);

}  // namespace rmf::testing
