// The in-game test DLL: SkyrimSim loads it and calls SimMain with the remaining arguments
// (so --gtest_filter and friends pass through; --model-paths picks the game's model path mode,
// --cells-filled when the game fills its cells, and the other choices of sim/game_choices.h).
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "sim/freed_access.h"
#include "tests/wine/game_test.h"

namespace rmf::test {

std::string BesideExecutable(const std::string& fileName) {
  char exe[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(nullptr, exe, MAX_PATH);
  std::string path(exe, length);
  const std::size_t slash = path.find_last_of("\\/");
  return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + fileName;
}

}  // namespace rmf::test

extern "C" __declspec(dllexport) int SimMain(int argc, char** argv) {
  if (!rmf::sim::Install()) {
    std::fprintf(stderr, "the simulated game could not be installed (image range or TLS block missing)\n");
    return 2;
  }
  rmf::sim::NameUnhandledFreedBlockAccesses();  // a test that touches a freed block fails, the others still run
  ::testing::InitGoogleTest(&argc, argv);
  // A choice of the game's unknown behaviours (sim/game_choices.h) holds for every test: say
  // --model-paths keepPointer, --cells-filled beforePluginLoads or --heap-failures returnNull.
  for (int i = 1; i + 1 < argc; ++i) {
    for (const rmf::sim::GameChoice& choice : rmf::sim::GameChoices()) {
      if (std::strcmp(argv[i], choice.option) != 0) continue;
      if (!choice.choose(argv[i + 1])) {
        std::fprintf(stderr, "%s is %s\n", choice.option, choice.values);
        return 2;
      }
    }
  }
  const int status = RUN_ALL_TESTS();
  // Plugin copies' detached threads may be starting or sleeping: end the process without waiting
  // on them, as the game's own exit does.
  std::fflush(nullptr);
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
  return status;
}
