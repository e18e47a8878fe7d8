// The in-game test DLL: SkyrimSim loads it and calls SimMain with the remaining arguments
// (so --gtest_filter and friends pass through; --model-paths picks the game's model path mode).
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "sim/freed_access.h"
#include "tests/wine/game_test.h"

namespace rmf::testing {

std::string BesideExecutable(const std::string& fileName) {
  char exe[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(nullptr, exe, MAX_PATH);
  std::string path(exe, length);
  const std::size_t slash = path.find_last_of("\\/");
  return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + fileName;
}

}  // namespace rmf::testing

extern "C" __declspec(dllexport) int SimMain(int argc, char** argv) {
  if (!rmf::sim::Install()) {
    std::fprintf(stderr, "the simulated game could not be installed (image range or TLS block missing)\n");
    return 2;
  }
  rmf::sim::NameUnhandledFreedBlockAccesses();  // a test that touches a freed block fails, the others still run
  ::testing::InitGoogleTest(&argc, argv);
  // --model-paths keepPointer: every test runs against a game that keeps the model path pointer.
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--model-paths") != 0) continue;
    const auto mode = rmf::sim::ModelPathModeNamed(argv[i + 1]);
    if (!mode) {
      std::fprintf(stderr, "--model-paths is copy or keepPointer\n");
      return 2;
    }
    rmf::sim::SetModelPathMode(*mode);
  }
  const int status = RUN_ALL_TESTS();
  // Plugin copies' detached threads may be starting or sleeping: end the process without waiting
  // on them, as the game's own exit does.
  std::fflush(nullptr);
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
  return status;
}
