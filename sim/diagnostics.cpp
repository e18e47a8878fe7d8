/*
 * Collects diagnostic texts in one process-wide list behind a mutex.
 */
#include "sim/diagnostics.h"

#include <mutex>

#include "sim/game_code.h"

namespace rmf::sim {
namespace {
std::mutex g_mutex;
std::vector<std::string>& Store() {
  static auto* store = new std::vector<std::string>();  // outlives plugin threads at exit
  return *store;
}
}  // namespace

void RecordDiagnostic(std::string text) {
  const GameCodeScope game;
  std::lock_guard lock(g_mutex);
  Store().push_back(std::move(text));
}

std::vector<std::string> Diagnostics() {
  std::lock_guard lock(g_mutex);
  // The copy is made while the lock is held, so a caller can go through it while other threads
  // append.
  return Store();
}

void ClearDiagnostics() {
  std::lock_guard lock(g_mutex);
  Store().clear();
}

}  // namespace rmf::sim
