/*
 * Copies the plugin DLL to a temporary file, loads that copy, finds its two exports and calls them
 * through checked calls. LoadPluginCopy comes first: the PluginModule it returns carries the entry
 * addresses, the info record and the handle that QueryPlugin and LoadPlugin use. Each of those two
 * makes a new interface record and holds a PluginCallScope just around the call.
 */
#include "sim/plugin_loader.h"

#include <windows.h>

#include <atomic>
#include <cstring>

#include "sim/checks/checked_call.h"
#include "sim/object_registry.h"
#include "sim/checks/page_heap.h"
#include "sim/script_extender.h"
#include "sim/checks/temp_leftovers.h"

namespace rmf::sim {
namespace {

inline constexpr std::uint32_t kUnwritten = 0xCCCCCCCC;

inline constexpr char kCopyPrefix[] = "rmf_plugin_";

std::string TempCopyPath() {
  // The counter gives each copy in this process its own path. Windows would answer a second load
  // of the same path with the module already there, old globals included.
  static std::atomic<unsigned> counter{0};
  return TempFolder() + kCopyPrefix + RunTag() + "_" + std::to_string(counter++) + ".dll";
}

// Copies left by runs that have ended; another live run's copies may not be loaded yet.
void RemoveStaleCopies() {
  // The exchange lets one caller through, so the sweep runs once per process, at the first load.
  static std::atomic<bool> done{false};
  if (!done.exchange(true)) RemoveLeftoversOfEndedRuns(kCopyPrefix);
}

void SetError(std::string* error, std::string text) {
  if (error != nullptr) *error = std::move(text);
}

}  // namespace

std::optional<PluginModule> LoadPluginCopy(const std::filesystem::path& path, std::string* error) {
  RemoveStaleCopies();
  PluginModule plugin;
  plugin.copyPath = TempCopyPath();
  const std::filesystem::path copy(plugin.copyPath);
  if (!CopyFileW(path.c_str(), copy.c_str(), FALSE)) {
    const std::u8string shown = path.u8string();
    SetError(error, "cannot copy the plugin " + std::string(shown.begin(), shown.end()) + " (error " +
                        std::to_string(GetLastError()) + ")");
    return std::nullopt;
  }
  // This must precede LoadLibraryA, as the DLL's own start-up code already runs inside that call.
  PageHeapKeepGame();  // the copy's thread may read this game's objects until the process ends
  HMODULE module = LoadLibraryA(plugin.copyPath.c_str());
  if (module == nullptr) {
    SetError(error, "cannot load " + plugin.copyPath + " (error " + std::to_string(GetLastError()) + ")");
    return std::nullopt;
  }
  plugin.module = module;
  plugin.query = reinterpret_cast<std::uintptr_t>(GetProcAddress(module, "SKSEPlugin_Query"));
  plugin.load = reinterpret_cast<std::uintptr_t>(GetProcAddress(module, "SKSEPlugin_Load"));
  if (plugin.query == 0 || plugin.load == 0) {
    SetError(error, "the plugin does not export SKSEPlugin_Query and SKSEPlugin_Load undecorated");
    return std::nullopt;
  }
  plugin.info = static_cast<PluginInfo*>(NewGameObject(sizeof(PluginInfo)));
  plugin.handle = NextPluginHandle();
  return plugin;
}

std::filesystem::path DefaultPluginPath() {
  wchar_t exe[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(nullptr, exe, MAX_PATH);
  return std::filesystem::path(std::wstring(exe, length)).parent_path() / "RaceMeshForge.dll";
}

bool AddressInModule(const PluginModule& plugin, std::uintptr_t address) {
  MEMORY_BASIC_INFORMATION info{};
  if (VirtualQuery(reinterpret_cast<const void*>(address), &info, sizeof info) == 0) return false;
  // For a loaded DLL the allocation base of its pages is its module handle, so an address in any
  // of its sections matches.
  return info.AllocationBase == plugin.module;
}

QueryOutcome QueryPlugin(const PluginModule& plugin, std::uint32_t runtimeVersion, std::uint32_t editorFlag) {
  InterfaceRecord* skse = NewInterfaceRecord(runtimeVersion, editorFlag);
  PluginInfo* info = plugin.info;
  // The record is shared by every Query of this plugin, so it is refilled here: a field still
  // holding this value was not written by this call.
  info->infoVersion = kUnwritten;
  info->name = nullptr;
  info->version = kUnwritten;

  CheckedCall call = CdeclCall(plugin.query, {Word(skse), Word(info)});
  QueryOutcome outcome;
  {
    const PluginCallScope scope(plugin.handle);
    // A bool comes back in the low byte alone and the other bits may hold leftovers: 0x00001200 is
    // nonzero but means refused.
    outcome.accepted = (CallChecked(call) & 0xFF) != 0;
  }
  outcome.callStatus = call.status;
  outcome.infoVersion = info->infoVersion;
  outcome.pluginVersion = info->version;
  if (info->name != nullptr) outcome.name = std::string(info->name);
  return outcome;
}

LoadOutcome LoadPlugin(const PluginModule& plugin) {
  InterfaceRecord* skse = NewInterfaceRecord(addr::kRuntimeVersion, 0);
  CheckedCall call = CdeclCall(plugin.load, {Word(skse)});
  LoadOutcome outcome;
  {
    const PluginCallScope scope(plugin.handle);
    outcome.accepted = (CallChecked(call) & 0xFF) != 0;
  }
  outcome.callStatus = call.status;
  return outcome;
}

}  // namespace rmf::sim
