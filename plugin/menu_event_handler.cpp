#include "plugin/menu_event_handler.h"

#include <string>

#include "host/literals.h"
#include "plugin/sink_registration.h"
#include "runtime/propagation.h"
#include "runtime/sync_thread.h"
#include "setup/run_setup.h"
#include "setup/setup_tables.h"

namespace rmf {

constinit MyMenuEventHandler g_menuEventHandler;
void ResetPluginShellState() {
  g_menuEventHandler.started = false;
  ResetSinkRegistration();
}

namespace {

bool IsWatchedMenu(std::uint32_t menuName) {
  const std::string name = DescrambleLiteral(lit::kWatchedMenu);
  return host::MakeFixedString(name.c_str()) == menuName;
}

// Each stage is fenced on its own: a failure in one must not keep the later ones from running
// nor leave the event method into the game.
template <class Stage>
void RunStage(Stage stage) noexcept {
  try {
    stage();
  } catch (...) {
  }
}

}  // namespace

void StartOnce() {
  g_dataHandler = host::DataHandlerCell();
  RunStage(RunSetup);
  RunStage(PropagateBaseRaceData);
  RunStage(StartSyncThread);
}

std::uint32_t MyMenuEventHandler::HandleMenuEvent(host::MenuOpenCloseEvent* event, void*) {
  if (started) return 0;
  if (event == nullptr || event->opening == 0) return 0;
  try {
    if (!IsWatchedMenu(event->menuName)) return 0;
  } catch (...) {
    return 0;
  }
  StartOnce();
  started = true;
  return 0;
}

}  // namespace rmf
