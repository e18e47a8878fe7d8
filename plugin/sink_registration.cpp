#include "plugin/sink_registration.h"

#include "plugin/menu_event_handler.h"

namespace rmf {
namespace {

// Read and written only on the thread that loaded the plugin: Load and the extender's messages
// both run there.
bool g_sinkRegistered = false;

void RegisterSinkIfManagerExists() {
  if (!g_sinkRegistered) g_sinkRegistered = host::AddMenuEventSink(&g_menuEventHandler);
}

void __cdecl OnExtenderMessage(host::ExtenderMessage* message) noexcept {
  try {
    if (host::IsFromExtender(message)) RegisterSinkIfManagerExists();
  } catch (...) {
  }
}

}  // namespace

void RegisterMenuEventSinkWhenReady(const host::SkseInterface* skse) noexcept {
  try {
    RegisterSinkIfManagerExists();
    if (!g_sinkRegistered) host::ListenToExtenderMessages(skse, &OnExtenderMessage);
  } catch (...) {
  }
}

void ResetSinkRegistration() { g_sinkRegistered = false; }

}  // namespace rmf
