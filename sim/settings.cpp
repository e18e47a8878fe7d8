/*
 * Keeps two maps from key text to Setting pointers and answers the game's lookups from them.
 * NewSettingCollections creates the two collection objects and publishes them through the game's
 * cells; LookupSetting later recognises a collection by comparing against those pointers, so that
 * call has to come first. Stored settings go in under keys chosen at the moment of storing. One
 * mutex guards the objects, maps and lookup log, while the keying is a separate atomic.
 */
#include "sim/settings.h"

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>

#include "sim/addresses.h"
#include "sim/checks/diagnostics.h"
#include "sim/object_registry.h"
#include "sim/trap_vtable.h"

RMF_SIM_THISCALL_BEGIN

namespace rmf::sim {
namespace {

inline constexpr char kCollectionName[] = "setting collection";
inline constexpr char kSettingName[] = "setting";

struct Collections {
  std::mutex mutex;
  OpaqueGameObject* objects[2] = {};
  std::map<std::string, Setting*> settings[2];
  std::vector<SettingLookup> lookups;
};

// Allocated on first use and never deleted, so it stays usable while other statics are being
// destroyed.
Collections& State() {
  static auto* state = new Collections();
  return *state;
}

// Hands out a pointer into the array without copying it, so the array must outlive the objects
// that use it; the function-local statics below do.
VTable TableOf(const std::array<std::uintptr_t, 4>& table) { return reinterpret_cast<VTable>(table.data()); }

const std::array<std::uintptr_t, 4>& CollectionTable() {
  static const auto table = TrapTable<kCollectionName, 4>();
  return table;
}

const std::array<std::uintptr_t, 4>& SettingTable() {
  static const auto table = TrapTable<kSettingName, 4>();
  return table;
}

int IndexOf(SettingCollection collection) { return collection == SettingCollection::First ? 0 : 1; }

std::atomic<SettingKeys> g_keys{SettingKeys::Bare};

// With name "sName" and section "Display", Both yields "sName" and "sName:Display". An empty
// section still leaves the colon: "sName:".
std::vector<std::string> KeysOf(const std::string& name, const std::string& section) {
  switch (g_keys.load()) {
    case SettingKeys::Bare:
      return {name};
    case SettingKeys::WithSection:
      return {name + ":" + section};
    case SettingKeys::Both:
      break;
  }
  return {name, name + ":" + section};
}

// A key already present is overwritten. Under Both, the two keys share one Setting object.
void Store(SettingCollection collection, const std::string& name, const std::string& section, Setting* setting) {
  Collections& c = State();
  std::lock_guard lock(c.mutex);
  for (const std::string& key : KeysOf(name, section)) c.settings[IndexOf(collection)][key] = setting;
}

}  // namespace

std::optional<SettingKeys> SettingKeysNamed(std::string_view name) {
  if (name == "bare") return SettingKeys::Bare;
  if (name == "withSection") return SettingKeys::WithSection;
  if (name == "both") return SettingKeys::Both;
  return std::nullopt;
}

// Affects later stores only; settings already in the maps keep their old keys.
void SetSettingKeys(SettingKeys keys) { g_keys = keys; }
SettingKeys GetSettingKeys() { return g_keys.load(); }

void SetSetting(SettingCollection collection, const std::string& name, const std::string& section,
                const std::optional<std::string>& value) {
  auto* setting = static_cast<Setting*>(NewGameObject(sizeof(Setting)));
  setting->vtable = TableOf(SettingTable());
  if (value) {
    // One byte beyond the size makes room for the terminator, which the copy below includes.
    auto* text = static_cast<char*>(NewGameObject(value->size() + 1));
    std::memcpy(text, value->c_str(), value->size() + 1);
    setting->value = text;
  }
  Store(collection, name, section, setting);
}

void SetSettingFoundButNull(SettingCollection collection, const std::string& name, const std::string& section) {
  Store(collection, name, section, nullptr);
}

std::vector<SettingLookup> SettingLookups() {
  Collections& c = State();
  std::lock_guard lock(c.mutex);
  return c.lookups;
}

void NewSettingCollections() {
  Collections& c = State();
  std::lock_guard lock(c.mutex);
  for (int i = 0; i < 2; ++i) {
    c.objects[i] = static_cast<OpaqueGameObject*>(NewGameObject(sizeof(OpaqueGameObject)));
    c.objects[i]->vtable = TableOf(CollectionTable());
    c.settings[i].clear();
  }
  c.lookups.clear();
  *reinterpret_cast<OpaqueGameObject**>(addr::kFirstSettingsCell) = c.objects[0];
  *reinterpret_cast<OpaqueGameObject**>(addr::kSecondSettingsCell) = c.objects[1];
}

std::uint8_t RMF_SIM_THISCALL LookupSetting(void* collection, const char* name, Setting** out) {
  Collections& c = State();
  std::unique_lock lock(c.mutex);
  int index = -1;
  for (int i = 0; i < 2; ++i) {
    if (collection == c.objects[i]) index = i;
  }
  if (index < 0 || name == nullptr || out == nullptr) {
    // Released first so that the diagnostics code does not run under this lock. Such rejected
    // calls do not reach the lookup log.
    lock.unlock();
    RecordDiagnostic("setting lookup on an unknown collection or with a null name or result pointer");
    return 0;
  }
  auto it = c.settings[index].find(name);
  const bool found = it != c.settings[index].end();
  // Logged before the early return below, so misses are recorded too.
  c.lookups.push_back(SettingLookup{index == 0 ? SettingCollection::First : SettingCollection::Second, name, found});
  if (!found) return 0;
  *out = it->second;
  return 1;
}

}  // namespace rmf::sim

RMF_SIM_THISCALL_END
