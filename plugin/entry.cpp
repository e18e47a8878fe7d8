// The two entry points the script extender calls.
#include <windows.h>

#include <cstring>
#include <string>

#include "plugin/host.h"
#include "plugin/literals.h"
#include "plugin/menu_event_handler.h"
#include "runtime/get_is_race.h"

namespace rmf {
namespace {

constexpr std::uint32_t kInfoVersion = 1;
constexpr std::uint32_t kPluginVersion = 7;

// The script extender keeps the pointer to the name, so it lives as long as the library.
char g_pluginName[sizeof(lit::kPluginName.bytes) + 1];

struct ProtectedRange {
  void* address;
  DWORD oldProtection;
};

// Writes a relative jump over the first five bytes of `target`. Every byte is made writable before
// any is written; if any protection change fails nothing is written. Old protections come back in
// reverse order, so that overlapping ranges end as they began.
bool WriteJump(std::uintptr_t target, const void* destination) {
  ProtectedRange ranges[2] = {{reinterpret_cast<void*>(target), 0}, {reinterpret_cast<void*>(target + 1), 0}};
  int changed = 0;
  for (ProtectedRange& range : ranges) {
    if (!VirtualProtect(range.address, 4, PAGE_EXECUTE_READWRITE, &range.oldProtection)) break;
    ++changed;
  }
  const bool writable = changed == 2;
  if (writable) {
    const std::uint8_t opcode = 0xE9;
    const std::uint32_t displacement =
        static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(destination) - (target + 5));
    std::memcpy(reinterpret_cast<void*>(target), &opcode, 1);
    std::memcpy(reinterpret_cast<void*>(target + 1), &displacement, 4);
  }
  for (int i = changed - 1; i >= 0; --i) {
    DWORD ignored = 0;
    VirtualProtect(ranges[i].address, 4, ranges[i].oldProtection, &ignored);
  }
  if (writable) FlushInstructionCache(GetCurrentProcess(), reinterpret_cast<void*>(target), 5);
  return writable;
}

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
    return skse->runtimeVersion == host::kRuntimeVersion;
  } catch (...) {
    return false;
  }
}

extern "C" bool SKSEPlugin_Load(const rmf::host::SkseInterface*) noexcept {
  using namespace rmf;
  host::AddMenuEventSink(&g_menuEventHandler);
  WriteJump(host::fn::kGetIsRace, reinterpret_cast<const void*>(&GetIsRaceOverride));
  return true;
}
