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
  // The C runtime leaves stdout unbuffered when it is a character device (a console, or NUL), so a
  // report sent to NUL went out in one write per piece: 61 MB took more than 5 minutes under Wine,
  // against 1.6 s to a file. Buffered, it goes out in large writes; each report is flushed when it
  // ends, before the next line on stderr. A console keeps the runtime's unbuffered output, as before
  // (whether a console shows a UTF-8 character split over two writes intact is not checked here).
  DWORD consoleMode = 0;
  if (!GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &consoleMode)) std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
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
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
  for (;;) Sleep(INFINITE);  // TerminateProcess on the own process does not return
}

}  // namespace rmf::sim
