/*
 * Keeps the menu manager and its sinks, and delivers menu events to them. Each new game makes a
 * manager and drops the old sinks; the manager is reachable through the game's cell only once
 * published. Sending an event calls the sinks in the order they were added and returns each one's
 * result and call status.
 */
#include "sim/menu_events.h"

#include <windows.h>

#include <atomic>
#include <mutex>

#include "sim/addresses.h"
#include "sim/checks/checked_call.h"
#include "sim/checks/diagnostics.h"
#include "sim/fixed_strings.h"
#include "sim/layouts.h"
#include "sim/object_registry.h"
#include "sim/script_extender.h"
#include "sim/trap_vtable.h"

RMF_SIM_THISCALL_BEGIN

namespace rmf::sim {
namespace {
// The thread that delivered the latest menu event: the game's event-delivery thread.
std::atomic<unsigned long> g_deliveryThread{0};

// A named array because a string literal cannot be a template argument.
inline constexpr char kManagerName[] = "menu manager";

std::mutex g_mutex;
// Callers hold g_mutex. The vector is never destroyed, so it outlasts static destruction.
std::vector<void*>& Sinks() {
  static auto* sinks = new std::vector<void*>();
  return *sinks;
}

MenuManager*& Cell() { return *reinterpret_cast<MenuManager**>(addr::kMenuManagerCell); }

// The current game's manager, whether or not the game has put it in its cell yet.
std::atomic<MenuManager*> g_manager{nullptr};

}  // namespace

void NewMenuEventSource() {
  g_deliveryThread = 0;
  static const auto table = TrapTable<kManagerName, 4>();
  auto* manager = static_cast<MenuManager*>(NewGameObject(sizeof(MenuManager)));
  manager->vtable = reinterpret_cast<VTable>(table.data());
  std::lock_guard lock(g_mutex);
  Sinks().clear();
  g_manager = manager;
}

// Emptying the cell keeps the manager in g_manager, so it can be published later.
void PublishMenuManager(bool filled) { Cell() = filled ? g_manager.load() : nullptr; }

// Needs NewMenuEventSource to have run, as the manager is null until then.
void* MenuEventSource() { return g_manager.load()->eventSource; }

std::vector<void*> RegisteredSinks() {
  std::lock_guard lock(g_mutex);
  return Sinks();
}

void RMF_SIM_THISCALL AddEventSink(void* source, void* sink) {
  // A wrong source is only recorded and the sink still added; a null sink is dropped, since
  // sending would read its vtable.
  if (source != MenuEventSource()) RecordDiagnostic("add-sink called on an object that is not the menu event source");
  if (sink == nullptr) {
    RecordDiagnostic("add-sink called with a null sink");
    return;
  }
  std::lock_guard lock(g_mutex);
  Sinks().push_back(sink);
}

unsigned long EventDeliveryThread() { return g_deliveryThread.load(); }

std::vector<SinkCall> SendMenuEvent(const std::string& menuName, bool opening) {
  StartGame();
  // A game whose menu manager never came delivers no menu event.
  if (Cell() == nullptr) return {};
  g_deliveryThread = GetCurrentThreadId();
  auto* event = static_cast<MenuOpenCloseEvent*>(NewGameObject(sizeof(MenuOpenCloseEvent)));
  event->menuName = PooledStringHandle(menuName.c_str());
  event->opening = opening ? 1 : 0;
  void* source = MenuEventSource();
  std::vector<SinkCall> calls;
  // Walks a copy with the lock released, so a sink may add another during the call; the new one
  // first hears the next event.
  for (void* sink : RegisteredSinks()) {
    const auto* vtable = *static_cast<const std::uintptr_t* const*>(sink);
    CheckedCall call = ThiscallCall(vtable[slot::kSinkHandleEvent], sink, {Word(event), Word(source)});
    const std::uint32_t result = CallChecked(call);
    calls.push_back(SinkCall{sink, result, call.status});
  }
  return calls;
}

}  // namespace rmf::sim

RMF_SIM_THISCALL_END
