/*
 * Resolves paths and frames a run: the game is installed first, the work runs under a catch, and
 * the process ends with the resulting status.
 */
#include "scenario/sim_entry.h"

#include <windows.h>

#include <cstdio>
#include <exception>
#include <iostream>

#include "sim/game.h"

namespace rmf::sim {

std::string AbsolutePath(const std::string& path) {
  char full[MAX_PATH] = {};
  const DWORD length = GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
  // For a path that does not fit, the call returns the size needed, which the second test catches.
  return length == 0 || length >= MAX_PATH ? path : std::string(full, length);
}

void RunGameAndExit(const std::string& context, const std::function<int()>& work) {
  int status = 2;
  if (!Install()) {
    std::cerr << "the simulated game could not be installed (image range or TLS block missing)\n";
  } else {
    try {
      status = work();
    } catch (const std::exception& e) {
      std::cerr << context << ": " << e.what() << "\n";
    }
  }
  // TerminateProcess flushes no stream buffers, so output still held there would be lost.
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
  for (;;) Sleep(INFINITE);  // TerminateProcess on the own process does not return
}

}  // namespace rmf::sim
