// The game's menu open/close event source: inline at +4 of the object in the menu-manager cell,
// which the game fills only when it starts (sim/script_extender.h says when).
// Sinks register through the add-sink member; delivery calls each sink's virtual slot 1 as a
// member function with (event record, source).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/thiscall.h"

RMF_SIM_THISCALL_BEGIN

namespace rmf::sim {

void NewMenuEventSource();
// Puts the current game's manager in its cell, or empties the cell.
void PublishMenuManager(bool filled);
void* MenuEventSource();
std::vector<void*> RegisteredSinks();

struct SinkCall {
  void* sink;
  std::uint32_t result;
  std::uint32_t callStatus;  // checked-call status bits: 0 when the sink kept the calling form
};
// Delivers one event to every registered sink, in registration order, on the calling thread. The
// game starts first if it has not (menus open only in a started game); a game without a menu
// manager delivers nothing.
std::vector<SinkCall> SendMenuEvent(const std::string& menuName, bool opening);

// The thread that delivered the latest menu event (the event-delivery thread); 0 before any.
unsigned long EventDeliveryThread();

void RMF_SIM_THISCALL AddEventSink(void* source, void* sink);

}  // namespace rmf::sim

RMF_SIM_THISCALL_END
