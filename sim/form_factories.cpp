/*
 * Builds the two factory objects and the functions that their create slot leads to. Such a call
 * checks its object, takes a new form ID, asks the factory's behaviour whether to misbehave, and
 * otherwise creates and registers a form. InstallFormFactories has to run before
 * PublishFormFactories, which copies the stored pointers into the cells. Behaviours are guarded by
 * a mutex; the factory pointers and the ID counter are atomic.
 */
#include "sim/form_factories.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <optional>

#include "sim/addresses.h"
#include "sim/checks/diagnostics.h"
#include "sim/forms.h"
#include "sim/checks/game_code.h"
#include "sim/layouts.h"
#include "sim/object_registry.h"
#include "sim/checks/publication_checker.h"
#include "sim/trap_vtable.h"

RMF_SIM_THISCALL_BEGIN

namespace rmf::sim {
namespace {

inline constexpr char kListFactoryName[] = "list form factory";
inline constexpr char kAddonFactoryName[] = "armor addon factory";

struct Behaviour {
  FactoryMode mode = FactoryMode::Normal;
  std::map<std::uint32_t, FactoryMode> byCall;  // counted from when it was set
  std::uint32_t callsSinceSet = 0;
};

std::mutex g_behaviourMutex;
Behaviour& BehaviourOf(Factory factory) {
  static auto* behaviours = new Behaviour[2];  // never destroyed: a plugin's thread may outlive main
  return behaviours[factory == Factory::List ? 0 : 1];
}

// Each query uses up one call. With mode Normal and byCall {2: ReturnNull}, the first call looks
// up 1 and is normal, the second returns null, and the third is normal again.
FactoryMode NextCallMode(Factory factory) {
  std::lock_guard lock(g_behaviourMutex);
  Behaviour& behaviour = BehaviourOf(factory);
  const auto named = behaviour.byCall.find(++behaviour.callsSinceSet);
  return named != behaviour.byCall.end() ? named->second : behaviour.mode;
}

std::atomic<void*> g_listFactory{nullptr};
std::atomic<void*> g_addonFactory{nullptr};

// Slot 1 is a member of the factory: ECX must be the factory itself.
void CheckFactoryObject(const void* self, const std::atomic<void*>& factory, const char* name) {
  // A mismatch is only recorded; the caller still goes on to make its form.
  if (self == factory.load()) return;
  char text[112];
  std::snprintf(text, sizeof text, "%s slot 1 called with ECX = %p, not the factory", name, self);
  RecordDiagnostic(text);
}
// The first form gets 0xFF000800, the next 0xFF000801. A call that returns null has already taken
// its ID, so that number is skipped.
std::atomic<std::uint32_t> g_nextCreatedId{0xFF000800};

// Forms made while the game runs get IDs of the "created" range, whose top byte is 0xFF.
std::uint32_t NextCreatedId() { return g_nextCreatedId++; }

// What a misbehaving call hands back instead of a form of the factory's kind; nothing for a normal one.
std::optional<void*> Misbehave(Factory factory, std::uint32_t formId) {
  switch (NextCallMode(factory)) {
    case FactoryMode::ReturnNull:
      // This is an optional that holds a null pointer, which the caller hands to the plugin. The
      // empty optional below means that the call should make its normal form.
      return nullptr;
    case FactoryMode::ReturnOtherKind: {
      KeywordForm* keyword = CreateKeyword(formId);
      RegisterCreatedForm(keyword, ObjectKind::Keyword, formId);
      return keyword;
    }
    case FactoryMode::Normal:
      break;
  }
  return std::nullopt;
}

void* RMF_SIM_THISCALL CreateListForm(void* self) {
  const GameCodeScope game;
  CheckFactoryObject(self, g_listFactory, kListFactoryName);
  const std::uint32_t formId = NextCreatedId();
  if (const std::optional<void*> other = Misbehave(Factory::List, formId)) return *other;
  ListForm* list = CreateList(formId);
  RegisterCreatedForm(list, ObjectKind::List, formId);
  WatchListPublication(list);  // a plugin's merged lists: game threads read them while it appends
  return list;
}

void* RMF_SIM_THISCALL CreateAddonForm(void* self) {
  const GameCodeScope game;
  CheckFactoryObject(self, g_addonFactory, kAddonFactoryName);
  const std::uint32_t formId = NextCreatedId();
  if (const std::optional<void*> other = Misbehave(Factory::Addon, formId)) return *other;
  ArmorAddonForm* addon = ConstructArmorAddon(formId);
  RegisterCreatedForm(addon, ObjectKind::Addon, formId);
  return addon;
}

// The name parameter gives each factory its own instantiation and so its own static table. With a
// shared table, installing the second factory would overwrite the first one's create function.
template <const char* Name>
OpaqueGameObject* NewFactory(std::uintptr_t create) {
  static std::array<std::uintptr_t, 4> table = TrapTable<Name, 4>();
  table[slot::kFactoryCreate] = create;
  auto* factory = static_cast<OpaqueGameObject*>(NewGameObject(sizeof(OpaqueGameObject)));
  factory->vtable = reinterpret_cast<VTable>(table.data());
  return factory;
}

}  // namespace

// The statics make a repeated call store the same two objects again, so pointers that a plugin
// copied earlier stay valid.
void InstallFormFactories() {
  static OpaqueGameObject* listFactory = NewFactory<kListFactoryName>(CodeAddress(&CreateListForm));
  static OpaqueGameObject* addonFactory = NewFactory<kAddonFactoryName>(CodeAddress(&CreateAddonForm));
  g_listFactory = listFactory;
  g_addonFactory = addonFactory;
}

// Before installation the stored pointers are null, so the cells would stay empty even with filled
// set.
void PublishFormFactories(bool filled) {
  *reinterpret_cast<void**>(addr::kListFactoryCell) = filled ? g_listFactory.load() : nullptr;
  *reinterpret_cast<void**>(addr::kAddonFactoryCell) = filled ? g_addonFactory.load() : nullptr;
}

void SetFactoryMode(Factory factory, FactoryMode mode, const std::map<std::uint32_t, FactoryMode>& byCall) {
  std::lock_guard lock(g_behaviourMutex);
  // Replacing the whole record also sets the call count to 0, which makes key 1 in byCall the next
  // call.
  BehaviourOf(factory) = Behaviour{mode, byCall, 0};
}

// Only the behaviours go back to normal; the factory objects and the ID counter carry on.
void ResetFormFactories() {
  SetFactoryMode(Factory::List, FactoryMode::Normal);
  SetFactoryMode(Factory::Addon, FactoryMode::Normal);
}

}  // namespace rmf::sim

RMF_SIM_THISCALL_END
