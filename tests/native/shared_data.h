// Real-world files made by other tools (archives, mod files), read in place from the folder that
// the CMake cache variable RMF_SHARED_DATA_DIR names. CI keeps it beside the clone; a clone on its
// own has none, and the tests that read it are skipped there rather than failed.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

namespace rmf::test {

inline const std::filesystem::path kSharedDataDir = RMF_SHARED_DATA_DIR;

class SharedDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::is_directory(kSharedDataDir))
      GTEST_SKIP() << "shared test data not found: " << kSharedDataDir.string()
                   << " (the CMake cache variable RMF_SHARED_DATA_DIR names it)";
  }
};

}  // namespace rmf::test
