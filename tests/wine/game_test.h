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
    EXPECT_EQ(rmf::sim::Diagnostics(), std::vector<std::string>{}) << "the game saw calls it would not survive";
  }
};

// DLLs built beside the simulated game's executable.
std::string BesideExecutable(const std::string& fileName);

}  // namespace rmf::testing
