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

// When the game fills its cells, for one test, whatever the run chose (--cells-filled); a game
// that has not started takes it at once.
class ScopedCellsFilled {
 public:
  explicit ScopedCellsFilled(rmf::sim::CellsFilled when) : previous_(rmf::sim::GetCellsFilled()) {
    rmf::sim::SetCellsFilled(when);
  }
  ~ScopedCellsFilled() { rmf::sim::SetCellsFilled(previous_); }
  ScopedCellsFilled(const ScopedCellsFilled&) = delete;
  ScopedCellsFilled& operator=(const ScopedCellsFilled&) = delete;

 private:
  rmf::sim::CellsFilled previous_;
};

// Whether the script extender offers its messaging interface, for one test.
class ScopedMessagingOffered {
 public:
  explicit ScopedMessagingOffered(bool offered) : previous_(rmf::sim::MessagingOffered()) {
    rmf::sim::SetMessagingOffered(offered);
  }
  ~ScopedMessagingOffered() { rmf::sim::SetMessagingOffered(previous_); }
  ScopedMessagingOffered(const ScopedMessagingOffered&) = delete;
  ScopedMessagingOffered& operator=(const ScopedMessagingOffered&) = delete;

 private:
  bool previous_;
};

// What the game's heap does when it cannot allocate, for one test.
class ScopedHeapFailure {
 public:
  explicit ScopedHeapFailure(rmf::sim::HeapFailure mode) : previous_(rmf::sim::GetHeapFailure()) {
    rmf::sim::SetHeapFailure(mode);
  }
  ~ScopedHeapFailure() { rmf::sim::SetHeapFailure(previous_); }
  ScopedHeapFailure(const ScopedHeapFailure&) = delete;
  ScopedHeapFailure& operator=(const ScopedHeapFailure&) = delete;

 private:
  rmf::sim::HeapFailure previous_;
};

// Under which keys the game's setting collections find a setting, for one test.
class ScopedSettingKeys {
 public:
  explicit ScopedSettingKeys(rmf::sim::SettingKeys keys) : previous_(rmf::sim::GetSettingKeys()) {
    rmf::sim::SetSettingKeys(keys);
  }
  ~ScopedSettingKeys() { rmf::sim::SetSettingKeys(previous_); }
  ScopedSettingKeys(const ScopedSettingKeys&) = delete;
  ScopedSettingKeys& operator=(const ScopedSettingKeys&) = delete;

 private:
  rmf::sim::SettingKeys previous_;
};

// DLLs built beside the simulated game's executable.
std::string BesideExecutable(const std::string& fileName);

}  // namespace rmf::test
