#include "sim/form_factories.h"

#include <atomic>
#include <cstdint>
#include <cstdio>

#include "sim/addresses.h"
#include "sim/diagnostics.h"
#include "sim/forms.h"
#include "sim/layouts.h"
#include "sim/object_registry.h"
#include "sim/publication_checker.h"
#include "sim/trap_vtable.h"
#include "sim/game_code.h"

namespace rmf::sim {
namespace {

inline constexpr char kListFactoryName[] = "list form factory";
inline constexpr char kAddonFactoryName[] = "armor addon factory";

std::atomic<AddonFactoryMode> g_mode{AddonFactoryMode::Normal};
std::atomic<void*> g_listFactory{nullptr};
std::atomic<void*> g_addonFactory{nullptr};

// Slot 1 is a member of the factory: ECX must be the factory itself.
void CheckFactoryObject(const void* self, const std::atomic<void*>& factory, const char* name) {
  if (self == factory.load()) return;
  char text[112];
  std::snprintf(text, sizeof text, "%s slot 1 called with ECX = %p, not the factory", name, self);
  RecordDiagnostic(text);
}
std::atomic<std::uint32_t> g_nextCreatedId{0xFF000800};

// Forms made while the game runs get IDs of the "created" range, whose top byte is 0xFF.
std::uint32_t NextCreatedId() { return g_nextCreatedId++; }

void* RMF_SIM_THISCALL CreateListForm(void* self) {
  const GameCodeScope game;
  CheckFactoryObject(self, g_listFactory, kListFactoryName);
  const std::uint32_t formId = NextCreatedId();
  ListForm* list = CreateList(formId);
  RegisterCreatedForm(list, ObjectKind::List, formId);
  WatchListPublication(list);  // a plugin's merged lists: game threads read them while it appends
  return list;
}

void* RMF_SIM_THISCALL CreateAddonForm(void* self) {
  const GameCodeScope game;
  CheckFactoryObject(self, g_addonFactory, kAddonFactoryName);
  const std::uint32_t formId = NextCreatedId();
  switch (g_mode.load()) {
    case AddonFactoryMode::ReturnNull:
      return nullptr;
    case AddonFactoryMode::ReturnNonAddon: {
      KeywordForm* keyword = CreateKeyword(formId);
      RegisterCreatedForm(keyword, ObjectKind::Keyword, formId);
      return keyword;
    }
    case AddonFactoryMode::Normal:
      break;
  }
  ArmorAddonForm* addon = ConstructArmorAddon(formId);
  RegisterCreatedForm(addon, ObjectKind::Addon, formId);
  return addon;
}

template <const char* Name>
OpaqueGameObject* NewFactory(std::uintptr_t create) {
  static std::array<std::uintptr_t, 4> table = TrapTable<Name, 4>();
  table[1] = create;
  auto* factory = static_cast<OpaqueGameObject*>(NewGameObject(sizeof(OpaqueGameObject)));
  factory->vtable = reinterpret_cast<VTable>(table.data());
  return factory;
}

}  // namespace

void InstallFormFactories() {
  static OpaqueGameObject* listFactory = NewFactory<kListFactoryName>(CodeAddress(&CreateListForm));
  static OpaqueGameObject* addonFactory = NewFactory<kAddonFactoryName>(CodeAddress(&CreateAddonForm));
  g_listFactory = listFactory;
  g_addonFactory = addonFactory;
  *reinterpret_cast<OpaqueGameObject**>(addr::kListFactoryCell) = listFactory;
  *reinterpret_cast<OpaqueGameObject**>(addr::kAddonFactoryCell) = addonFactory;
}

void SetAddonFactoryMode(AddonFactoryMode mode) { g_mode = mode; }
AddonFactoryMode GetAddonFactoryMode() { return g_mode.load(); }
void ResetFormFactories() { g_mode = AddonFactoryMode::Normal; }

}  // namespace rmf::sim
