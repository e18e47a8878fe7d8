#include "host/host.h"

#include <cstdarg>
#include <cstring>

#include "host/compiler.h"

namespace rmf::host {
namespace {

constexpr char kExtenderSender[] = "SKSE";

template <class T>
T& CellAt(std::uintptr_t address) {
  return *reinterpret_cast<T*>(address);
}

}  // namespace

Form* LookupFormById(std::uint32_t formId) {
  using LookupFn = Form*(__cdecl*)(std::uint32_t);
  return reinterpret_cast<LookupFn>(fn::kLookupFormById)(formId);
}

void* DynamicCast(const void* object, std::uintptr_t fromType, std::uintptr_t toType) {
  if (object == nullptr) return nullptr;
  using CastFn = void*(__cdecl*)(const void*, std::int32_t, const void*, const void*, std::int32_t);
  return reinterpret_cast<CastFn>(fn::kDynamicCast)(object, 0, reinterpret_cast<const void*>(fromType),
                                                    reinterpret_cast<const void*>(toType), 0);
}

RaceForm* AsRace(Form* form) { return static_cast<RaceForm*>(DynamicCast(form, type::kForm, type::kRaceForm)); }
ListForm* AsList(Form* form) { return static_cast<ListForm*>(DynamicCast(form, type::kForm, type::kListForm)); }
KeywordForm* AsKeyword(Form* form) {
  return static_cast<KeywordForm*>(DynamicCast(form, type::kForm, type::kKeywordForm));
}
ArmorAddonForm* AsArmorAddon(Form* form) {
  return static_cast<ArmorAddonForm*>(DynamicCast(form, type::kForm, type::kArmorAddonForm));
}
KeywordHolder* KeywordHolderOf(RaceForm* race) {
  return static_cast<KeywordHolder*>(DynamicCast(race, type::kRaceForm, type::kKeywordHolder));
}

Form* CreateForm(void* factory) {
  if (factory == nullptr) return nullptr;
  return compiler::CallThis<Form*>(compiler::VirtualSlot(factory, slot::kFactoryCreate), factory);
}

void InitializeNewForm(Form* form) {
  compiler::CallThis<void>(compiler::VirtualSlot(form, slot::kFormInitialise), form);
}

const char* ModelPath(ModelRecord& record) {
  return compiler::CallThis<const char*>(compiler::VirtualSlot(&record, slot::kModelPathGet), &record);
}

void SetModelPath(ModelRecord& record, const char* path) {
  compiler::CallThis<void, const char*>(compiler::VirtualSlot(&record, slot::kModelPathSet), &record, path);
}

void CopyRaceSpellList(RaceForm& target, RaceForm& source) {
  compiler::CallThis<void, void*>(compiler::VirtualSlot(target.spellList, slot::kSpellListCopy), target.spellList,
                                  static_cast<void*>(source.spellList));
}

namespace {
// Raises the game's exception when it cannot allocate: runs only under the guard below.
void* HeapAllocateUnguarded(std::size_t size) {
  return compiler::CallThis<void*, std::uint32_t, std::uint32_t, std::uint32_t>(
      fn::kHeapAllocate, reinterpret_cast<void*>(cell::kHeap), static_cast<std::uint32_t>(size), 0u, 0u);
}

struct AllocationRequest {
  std::size_t size;
  void* block;
};
void AllocateInto(void* context) {
  auto* request = static_cast<AllocationRequest*>(context);
  request->block = HeapAllocateUnguarded(request->size);
}
}  // namespace

void* HeapAllocate(std::size_t size) {
  AllocationRequest request{size, nullptr};
  if (!compiler::GuardedCall(&AllocateInto, &request)) return nullptr;
  return request.block;
}

void HeapFree(void* block) {
  compiler::CallThis<void, void*, std::uint32_t>(fn::kHeapFree, reinterpret_cast<void*>(cell::kHeap), block, 0u);
}

std::uint32_t MakeFixedString(const char* text) {
  std::uint32_t handle = 0;
  compiler::CallThis<void*, const char*>(fn::kMakeFixedString, &handle, text);
  return handle;
}

bool AddMenuEventSink(void* sink) {
  auto* manager = CellAt<MenuManager*>(cell::kMenuManager);
  if (manager == nullptr) return false;
  compiler::CallThis<void, void*>(fn::kAddMenuEventSink, manager->menuEventSource, sink);
  return true;
}

bool ListenToExtenderMessages(const SkseInterface* skse, ExtenderMessageCallback callback) {
  if (skse == nullptr || skse->queryInterface == nullptr || skse->getPluginHandle == nullptr) return false;
  const auto* messaging = static_cast<const MessagingInterface*>(skse->queryInterface(extender::kMessagingInterface));
  // Later versions are taken to keep the first fields, as the extender's versioned records do (unchecked).
  if (messaging == nullptr || messaging->version < extender::kMessagingVersion ||
      messaging->registerListener == nullptr)
    return false;
  return messaging->registerListener(skse->getPluginHandle(), kExtenderSender, callback);
}

bool IsFromExtender(const ExtenderMessage* message) {
  return message != nullptr && message->sender != nullptr && std::strcmp(message->sender, kExtenderSender) == 0;
}

namespace {
Setting* LookupSettingIn(std::uintptr_t collectionCell, const char* name) {
  void* collection = CellAt<void*>(collectionCell);
  if (collection == nullptr) return nullptr;
  Setting* setting = nullptr;
  const std::uint8_t found =
      compiler::CallThis<std::uint8_t, const char*, Setting**>(fn::kSettingLookup, collection, name, &setting);
  return found != 0 ? setting : nullptr;
}
}  // namespace

Setting* LookupSetting(const char* name) {
  if (Setting* setting = LookupSettingIn(cell::kSettingsFirst, name)) return setting;
  return LookupSettingIn(cell::kSettingsSecond, name);
}

DataHandler* DataHandlerCell() { return CellAt<DataHandler*>(cell::kDataHandler); }

bool ThreadReportFlag() {
  void** blocks = compiler::ThreadLocalStorageArray();
  if (blocks == nullptr) return false;
  auto* block = static_cast<const std::uint8_t*>(blocks[CellAt<std::uint32_t>(cell::kTlsIndex)]);
  return block != nullptr && block[game::kThreadReportFlagOffset] != 0;
}

void* Console() { return CellAt<void*>(cell::kConsole); }

}  // namespace rmf::host
