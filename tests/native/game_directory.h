// Tests that need the game's working directory: a fresh folder holding Data/meshes, made the
// current directory for the test and removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "clean_globals.h"

namespace rmf::test {

class InGameDirectory : public CleanGlobals {
 protected:
  void SetUp() override {
    CleanGlobals::SetUp();
    previous_ = std::filesystem::current_path();
    root_ = std::filesystem::temp_directory_path() /
            (std::string("rmf_") + ::testing::UnitTest::GetInstance()->current_test_suite()->name() + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "Data" / "meshes");
    std::filesystem::current_path(root_);
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(root_);
    CleanGlobals::TearDown();
  }

  // A one-byte file at this path below Data/meshes, its folders made as needed.
  static void Touch(const std::filesystem::path& relative) {
    const std::filesystem::path path = std::filesystem::path("Data/meshes") / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "x";
  }

  std::filesystem::path previous_;
  std::filesystem::path root_;
};

}  // namespace rmf::test
