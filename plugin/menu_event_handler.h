// The menu open/close event sink that starts everything on the first opening of the watched menu.
#pragma once

#include <cstdint>

#include "host/host.h"

namespace rmf {

// The game's event sink interface. Slot 0 is the game's deleting destructor and slot 1 the event
// method; an ordinary first virtual keeps that layout under MSVC and GCC alike (a virtual
// destructor takes two slots under GCC). The game never destroys a registered sink.
template <class Event>
class BSTEventSink {
 public:
  constexpr BSTEventSink() = default;
  virtual void* DeletingDestructor(std::uint32_t flags);
  virtual std::uint32_t HandleMenuEvent(Event* event, void* source) = 0;

 protected:
  ~BSTEventSink() = default;
};

template <class Event>
void* BSTEventSink<Event>::DeletingDestructor(std::uint32_t) {
  return this;
}

class MyMenuEventHandler final : public BSTEventSink<host::MenuOpenCloseEvent> {
 public:
  constexpr MyMenuEventHandler() = default;
  std::uint32_t HandleMenuEvent(host::MenuOpenCloseEvent* event, void* source) override;

  bool started = false;
};

extern MyMenuEventHandler g_menuEventHandler;

// The sink's started flag and its registration as at library load (for tests).
void ResetPluginShellState();

// The start sequence, run once on the first opening of the watched menu.
void StartOnce();

}  // namespace rmf
