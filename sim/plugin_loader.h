// Loads the plugin the way the script extender does (LoadLibrary, GetProcAddress) and calls its
// two entry points with the script extender's records (sim/script_extender.h). Each load uses a fresh copy of the DLL
// under a unique temporary name, so every test or scenario gets a plugin with fresh globals in one process. Copies are
// never unloaded: their detached threads may still run.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "sim/addresses.h"

namespace rmf::sim {

// What the plugin fills in the query entry point.
struct PluginInfo {
  std::uint32_t infoVersion;  // +0
  const char* name;           // +4
  std::uint32_t version;      // +8
};

struct PluginModule {
  void* module = nullptr;    // HMODULE
  std::uintptr_t query = 0;  // SKSEPlugin_Query
  std::uintptr_t load = 0;   // SKSEPlugin_Load
  std::string copyPath;
  PluginInfo* info = nullptr;  // kept alive: the extender keeps the record too
  std::uint32_t handle = 0;    // what GetPluginHandle answers during its Query and Load
};

// Null (and *error set) when the file cannot be copied or loaded or lacks an entry point. The
// path is opened as UTF-16, so the plugin may lie in a folder of any name.
std::optional<PluginModule> LoadPluginCopy(const std::filesystem::path& path, std::string* error = nullptr);

// The plugin DLL beside the running executable.
std::filesystem::path DefaultPluginPath();

bool AddressInModule(const PluginModule& plugin, std::uintptr_t address);

struct QueryOutcome {
  bool accepted = false;
  std::uint32_t infoVersion = 0;
  std::uint32_t pluginVersion = 0;
  std::optional<std::string> name;  // the text at the name pointer, when one was written
  std::uint32_t callStatus = 0;     // checked-call status bits
};
QueryOutcome QueryPlugin(const PluginModule& plugin, std::uint32_t runtimeVersion = addr::kRuntimeVersion,
                         std::uint32_t editorFlag = 0);

struct LoadOutcome {
  bool accepted = false;
  std::uint32_t callStatus = 0;
};
LoadOutcome LoadPlugin(const PluginModule& plugin);

}  // namespace rmf::sim
