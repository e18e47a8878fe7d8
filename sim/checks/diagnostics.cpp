/*
 * Keeps diagnostics and notes in two process-wide lists under one mutex, so several threads may
 * record at once. Readers get a copy made under the lock, which later records or a clear do not
 * change.
 */
#include "sim/checks/diagnostics.h"

#include <mutex>

#include "sim/checks/game_code.h"

namespace rmf::sim {
namespace {
std::mutex g_mutex;
std::vector<std::string>& Store() {
  static auto* store = new std::vector<std::string>();  // outlives plugin threads at exit
  return *store;
}
std::vector<std::string>& NoteStore() {
  static auto* store = new std::vector<std::string>();
  return *store;
}
std::size_t g_noteCount = 0;
}  // namespace

void RecordDiagnostic(std::string text) {
  const GameCodeScope game;
  std::lock_guard lock(g_mutex);
  Store().push_back(std::move(text));
}

std::vector<std::string> Diagnostics() {
  std::lock_guard lock(g_mutex);
  return Store();
}

void ClearDiagnostics() {
  std::lock_guard lock(g_mutex);
  Store().clear();
  NoteStore().clear();
  g_noteCount = 0;
}

void RecordNote(std::string text) {
  const GameCodeScope game;
  std::lock_guard lock(g_mutex);
  // The count rises before the test, so the 201st note is still counted though its text is
  // dropped.
  if (++g_noteCount <= kMaxNotes) NoteStore().push_back(std::move(text));
}

std::vector<std::string> Notes() {
  std::lock_guard lock(g_mutex);
  return NoteStore();
}

std::size_t NoteCount() {
  std::lock_guard lock(g_mutex);
  return g_noteCount;
}

}  // namespace rmf::sim
