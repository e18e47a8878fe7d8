// The two entry points the script extender calls.
#include <cstring>
#include <string>

#include "host/code_patch.h"
#include "host/host.h"
#include "host/literals.h"
#include "plugin/menu_event_handler.h"
#include "plugin/sink_registration.h"
#include "runtime/get_is_race.h"
#include "setup/setup_tables.h"

namespace rmf {
namespace {

constexpr std::uint32_t kInfoVersion = 1;
constexpr std::uint32_t kPluginVersion = 7;

// The script extender keeps the pointer to the name, so it lives as long as the library.
char g_pluginName[sizeof(lit::kPluginName.bytes) + 1];

}  // namespace
}  // namespace rmf

extern "C" bool SKSEPlugin_Query(const rmf::host::SkseInterface* skse, rmf::host::PluginInfo* info) noexcept {
  using namespace rmf;
  try {
    if (info != nullptr) {
      info->infoVersion = kInfoVersion;
      const std::string name = DescrambleLiteral(lit::kPluginName);
      std::memcpy(g_pluginName, name.c_str(), name.size() + 1);
      info->name = g_pluginName;
      info->version = kPluginVersion;
    }
    if (skse == nullptr) return false;
    if (skse->isEditor != 0) return false;
    return skse->runtimeVersion == host::game::kRuntimeVersion;
  } catch (...) {
    return false;
  }
}

extern "C" bool SKSEPlugin_Load(const rmf::host::SkseInterface* skse) noexcept {
  using namespace rmf;
  CopyFormFactoryCells();
  RegisterMenuEventSinkWhenReady(skse);
  WriteJump(host::fn::kGetIsRace, reinterpret_cast<const void*>(&GetIsRaceOverride));
  return true;
}
