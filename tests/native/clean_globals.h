// Tests that touch the module tables start and end with them empty.
#pragma once

#include <gtest/gtest.h>

#include "assets/asset_index.h"
#include "host/literals.h"
#include "setup/directive_parser.h"
#include "setup/race_group.h"

namespace rmf::test {

class CleanGlobals : public ::testing::Test {
 protected:
  void SetUp() override { Clear(); }
  void TearDown() override { Clear(); }
  static void Clear() {
    ResetRaceGroups();
    ResetAssetIndex();
  }
  // A group as a directive would leave it, with both fallbacks on the default group.
  static RaceGroup& AddGroup(const std::string& name, const std::string& maleFolder, const std::string& femaleFolder) {
    RaceGroup* defaultGroup = &SeedDefaultGroup(g_raceGroups);
    RaceGroup& group = g_raceGroups[name];
    group = RaceGroup{name, maleFolder, femaleFolder, defaultGroup, defaultGroup, {}};
    return group;
  }
};

}  // namespace rmf::test
