/*
 * Builds forms as raw blocks from NewGameObject, gives each a vtable from a static table whose
 * slots trap unless replaced here, and registers most of them by form ID. Armor addons start in
 * ConstructArmorAddon, which keeps a snapshot of their bytes; the initialisation slot compares
 * against it to tell whether fields were written first. Later changes to lists go through the game
 * array functions or release stores, because readers may be running meanwhile. The addon map is
 * guarded by g_mutex and emptied by ResetForms.
 */
#include "sim/forms.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "sim/addresses.h"
#include "sim/data_handler.h"
#include "sim/checks/diagnostics.h"
#include "sim/game_array.h"
#include "sim/checks/game_code.h"
#include "sim/game_heap.h"
#include "sim/model_paths.h"
#include "sim/object_registry.h"
#include "sim/checks/publication_checker.h"
#include "sim/trap_vtable.h"

RMF_SIM_THISCALL_BEGIN

namespace rmf::sim {
namespace {

// Named arrays rather than literals, because Table takes the name as a template argument and a
// string literal cannot be one.
inline constexpr char kFormTableName[] = "form";
inline constexpr char kAddonTableName[] = "armor addon";
inline constexpr char kSpellListTableName[] = "race spell list";
inline constexpr char kSkinTableName[] = "race skin";
inline constexpr char kBodySlotsTableName[] = "race body slots";
inline constexpr char kHolderTableName[] = "keyword holder";
inline constexpr char kModelTableName[] = "model record";

struct AddonState {
  AddonInitRecord init;
  std::vector<std::uint8_t> constructed;  // the bytes after construction, to see early writes
};

std::mutex g_mutex;
// Callers hold g_mutex. The map is never deleted, so it stays usable while other statics are
// destroyed at exit.
std::map<const ArmorAddonForm*, AddonState>& Addons() {
  static auto* addons = new std::map<const ArmorAddonForm*, AddonState>();
  return *addons;
}

// Fields a plugin may write: the form head stays out of the comparison.
std::vector<std::uint8_t> AddonFields(const ArmorAddonForm* addon) {
  // The range runs to the end of the addon, so array members and model records are compared along
  // with the plain words.
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(addon);
  return std::vector<std::uint8_t>(bytes + sizeof(FormHead), bytes + sizeof(ArmorAddonForm));
}

std::uint32_t RMF_SIM_THISCALL AddonInitialise(ArmorAddonForm* self) {
  const GameCodeScope game;
  std::lock_guard lock(g_mutex);
  auto it = Addons().find(self);
  if (it == Addons().end()) {
    RecordDiagnostic("initialisation slot called on an addon the game did not create");
    return 0;
  }
  AddonState& state = it->second;
  // The post-increment limits the comparison to the first call; later calls only count. Equal
  // bytes mean nothing changed since construction, so a write of the value already there goes
  // unnoticed.
  if (state.init.calls++ == 0) state.init.calledBeforeFieldWrites = AddonFields(self) == state.constructed;
  return 0;
}

void RMF_SIM_THISCALL CopySpellList(SpellList* self, const SpellList* other) {
  if (other == nullptr || other->data == nullptr || self->data == nullptr) {
    RecordDiagnostic("race spell list copy from or into a list without data");
    return;
  }
  // Only the payload is copied. Each list keeps its own data block, so two races do not end up
  // sharing one.
  std::memcpy(self->data->payload, other->data->payload, sizeof self->data->payload);
}

template <const char* Name, std::size_t N>
struct Table {
  std::array<std::uintptr_t, N> slots = TrapTable<Name, N>();
  // The result points into this object's slots, so a Table must not move once its vtable is handed
  // out. The accessors below therefore keep theirs in function statics.
  VTable vtable() const { return reinterpret_cast<VTable>(slots.data()); }
};

const Table<kFormTableName, 8>& FormTable() {
  static Table<kFormTableName, 8> table;
  return table;
}

const Table<kAddonTableName, 8>& AddonTable() {
  // The slot is patched in a local table that is returned by value; addresses are taken only from
  // the static, which is initialised once even when several threads arrive together.
  static Table<kAddonTableName, 8> table = [] {
    Table<kAddonTableName, 8> t;
    t.slots[slot::kAddonInitialise] = CodeAddress(&AddonInitialise);
    return t;
  }();
  return table;
}

const Table<kSpellListTableName, 6>& SpellListTable() {
  static Table<kSpellListTableName, 6> table = [] {
    Table<kSpellListTableName, 6> t;
    t.slots[slot::kCopySpellList] = CodeAddress(&CopySpellList);
    return t;
  }();
  return table;
}

// Nothing of the plugin's calls these: every slot traps.
const Table<kSkinTableName, 6>& SkinTable() {
  static Table<kSkinTableName, 6> table;
  return table;
}
const Table<kBodySlotsTableName, 6>& BodySlotsTable() {
  static Table<kBodySlotsTableName, 6> table;
  return table;
}

const Table<kHolderTableName, 4>& HolderTable() {
  static Table<kHolderTableName, 4> table;
  return table;
}

const Table<kModelTableName, 8>& ModelTable() {
  static Table<kModelTableName, 8> table = [] {
    Table<kModelTableName, 8> t;
    t.slots[slot::kModelGetPath] = CodeAddress(&ModelGetPath);
    t.slots[slot::kModelSetPath] = CodeAddress(&ModelSetPath);
    return t;
  }();
  return table;
}

// T must have a form head named head. The vtable and ID are set before RegisterForm, so whoever
// finds the form by ID sees them; the remaining fields are the caller's to fill.
template <class T>
T* NewForm(std::uint32_t formId, ObjectKind kind, VTable vtable) {
  auto* form = static_cast<T*>(NewGameObject(sizeof(T)));
  form->head.vtable = vtable;
  form->head.formId = formId;
  RegisterForm(form, kind, formId);
  return form;
}

// The sum is cut to its low byte: form ID 16 with i = 2 gives 496 + 14 + 1 = 511, so 0xFF. IDs
// that differ by a multiple of 256 give the same bytes.
std::uint8_t Pattern(std::uint32_t formId, unsigned i) { return static_cast<std::uint8_t>(formId * 31u + i * 7u + 1u); }

// The extra byte takes the terminator. The copy comes from malloc, so it must be released with
// std::free, as AddonReplaceModelText does.
char* CopyText(const std::string& text) {
  auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

}  // namespace

GenericForm* CreateGenericForm(std::uint32_t formId) {
  return NewForm<GenericForm>(formId, ObjectKind::Form, FormTable().vtable());
}

KeywordForm* CreateKeyword(std::uint32_t formId) {
  return NewForm<KeywordForm>(formId, ObjectKind::Keyword, FormTable().vtable());
}

RaceForm* CreateRace(std::uint32_t formId, std::uint32_t flags) {
  auto* race = NewForm<RaceForm>(formId, ObjectKind::Race, FormTable().vtable());
  race->head.flags = flags;
  race->spellList.vtable = SpellListTable().vtable();
  race->spellList.data = static_cast<SpellListData*>(NewGameObject(sizeof(SpellListData)));
  for (unsigned i = 0; i < sizeof race->spellList.data->payload; ++i)
    race->spellList.data->payload[i] = Pattern(formId, i);
  race->skin.vtable = SkinTable().vtable();
  // Each component starts at another index, so bytes copied into the wrong one show: byte 0 here
  // is 24 above the spell list's byte 0 (40 * 7 = 280, modulo 256).
  for (unsigned i = 0; i < sizeof race->skin.word; ++i) race->skin.word[i] = Pattern(formId, 40 + i);
  race->bodySlots.vtable = BodySlotsTable().vtable();
  for (unsigned i = 0; i < sizeof race->bodySlots.words; ++i) race->bodySlots.words[i] = Pattern(formId, 60 + i);
  race->keywords.vtable = HolderTable().vtable();
  for (unsigned i = 0; i < sizeof race->bytes80; ++i) race->bytes80[i] = Pattern(formId, 100 + i);
  // XOR with a constant per word keeps the six words distinct within a race and different between
  // any two form IDs, even where the byte pattern repeats.
  race->wordA4 = formId ^ 0xA4A4A4A4u;
  race->wordA8 = formId ^ 0xA8A8A8A8u;
  race->wordAC = formId ^ 0xACACACACu;
  race->wordD4 = formId ^ 0xD4D4D4D4u;
  race->wordD8 = formId ^ 0xD8D8D8D8u;
  race->wordDC = formId ^ 0xDCDCDCDCu;
  return race;
}

void SetRaceKeywords(RaceForm* race, const std::vector<KeywordForm*>& keywords) {
  // The additional slot makes an empty vector still ask for a real block. Three keywords get four
  // slots, the last unwritten and outside count.
  auto** slots = static_cast<KeywordForm**>(GameOwnedAllocate((keywords.size() + 1) * sizeof(KeywordForm*)));
  for (std::size_t i = 0; i < keywords.size(); ++i) slots[i] = keywords[i];
  race->keywords.keywords = slots;
  race->keywords.count = static_cast<std::uint32_t>(keywords.size());
}

ListForm* CreateList(std::uint32_t formId) { return NewForm<ListForm>(formId, ObjectKind::List, FormTable().vtable()); }

void ListAppend(ListForm* list, void* entry) { GameArrayAppend(list->entries, entry); }

bool ListRemove(ListForm* list, const void* entry, std::uint32_t occurrence) {
  return GameArrayRemove(list->entries, entry, occurrence);
}

namespace {
// The IDs go first: once the header is retired, reading second->formIds could fault.
void RetireSecondArray(ListSecondArray* second) {
  if (second == nullptr) return;
  GameOwnedRetire(second->formIds);
  GameOwnedRetire(second);
}
}  // namespace

void ListSetSecondArray(ListForm* list, const std::optional<std::vector<void*>>& entries) {
  if (!entries) {
    ListSetSecondArrayIds(list, std::nullopt);
    return;
  }
  std::vector<std::uint32_t> formIds;
  // Each non-null entry must begin with a form head, since its ID is read from there; a null entry
  // is stored as ID 0.
  for (void* entry : *entries) formIds.push_back(entry != nullptr ? static_cast<FormHead*>(entry)->formId : 0);
  ListSetSecondArrayIds(list, formIds);
}

// The game frees a second array it replaces or removes, as soon as the new one is in place.
void ListSetSecondArrayIds(ListForm* list, const std::optional<std::vector<std::uint32_t>>& formIds) {
  ListSecondArray* old = list->second;
  if (!formIds) {
    // The pointer is cleared before the old array is retired, so a reader that loads it afterwards
    // finds null and not a freed block.
    std::atomic_ref<ListSecondArray*>(list->second).store(nullptr, std::memory_order_release);
    RetireSecondArray(old);
    return;
  }
  auto* second = static_cast<ListSecondArray*>(GameOwnedAllocate(sizeof(ListSecondArray)));
  // An empty list still gets a one-slot block with count 0, which keeps it distinct from no second
  // array at all.
  const std::size_t capacity = formIds->empty() ? 1 : formIds->size();
  second->formIds = static_cast<std::uint32_t*>(GameOwnedAllocate(capacity * sizeof(std::uint32_t)));
  for (std::size_t i = 0; i < formIds->size(); ++i) second->formIds[i] = (*formIds)[i];
  second->capacity = static_cast<std::uint32_t>(capacity);
  second->count = static_cast<std::uint32_t>(formIds->size());
  // The IDs, capacity and count are complete before this store, so a reader that acquires the
  // pointer sees them consistent. Only then may the old array go.
  std::atomic_ref<ListSecondArray*>(list->second).store(second, std::memory_order_release);
  RetireSecondArray(old);
}

ArmorForm* CreateArmor(std::uint32_t formId) {
  auto* armor = NewForm<ArmorForm>(formId, ObjectKind::Armor, FormTable().vtable());
  WatchArrayPublication(&armor->addons, armor);  // the setup appends variants while the game runs
  // Joining comes last, so a walk over the armor array meets an armor with its head filled and its
  // addon array watched.
  AddToArmorArray(armor);
  return armor;
}

void ArmorAttachAddon(ArmorForm* armor, ArmorAddonForm* addon) { GameArrayAppend(armor->addons, addon); }

// The addon is not registered here; CreateAddon does that itself after this returns.
ArmorAddonForm* ConstructArmorAddon(std::uint32_t formId) {
  auto* addon = static_cast<ArmorAddonForm*>(NewGameObject(sizeof(ArmorAddonForm)));
  addon->head.vtable = AddonTable().vtable();
  addon->head.formId = formId;
  for (ModelRecord& model : addon->models) model.vtable = ModelTable().vtable();
  WatchArrayPublication(&addon->additionalRaces, addon);
  std::lock_guard lock(g_mutex);
  // The snapshot is taken after the vtables are set, because the model records lie inside the
  // compared bytes and would otherwise count as early writes. Assignment also replaces any entry
  // left for the same address.
  Addons()[addon] = AddonState{AddonInitRecord{}, AddonFields(addon)};
  return addon;
}

ArmorAddonForm* CreateAddon(std::uint32_t formId, const AddonSpec& spec) {
  ArmorAddonForm* addon = ConstructArmorAddon(formId);
  RegisterForm(addon, ObjectKind::Addon, formId);
  // The fields are written after the snapshot, so a later initialisation call finds them changed
  // unless the spec altered nothing.
  addon->primaryRace = spec.primaryRace;
  for (RaceForm* race : spec.additionalRaces) GameArrayAppend(addon->additionalRaces, race);
  addon->word1C = spec.word1C;
  addon->word20 = spec.word20;
  addon->word24 = spec.word24;
  addon->byte28 = spec.byte28;
  addon->byte29 = spec.byte29;
  addon->pairedModel[0] = spec.pairedModel[0];
  addon->pairedModel[1] = spec.pairedModel[1];
  for (unsigned k = 0; k < 4; ++k) {
    ModelRecord& model = addon->models[k];
    // An empty text leaves the path as constructed, so an absent model differs from one whose path
    // is an empty string.
    if (!spec.models[k].empty()) model.path = CopyText(spec.models[k]);
    model.word14 = spec.modelWord14[k];
    model.word18 = spec.modelWord18[k];
  }
  addon->wordA4 = spec.wordA4;
  addon->wordC0 = spec.wordC0;
  return addon;
}

// k must be below 4, the number of model records.
void AddonReplaceModelText(ArmorAddonForm* addon, unsigned k, const std::string& text) {
  ModelRecord& model = addon->models[k];
  char* old = model.keptSize == 0 ? model.path : nullptr;  // a kept text is its owner's to free
  model.path = CopyText(text);
  // Zero marks the text as the record's own, so the next replacement frees it.
  model.keptSize = 0;
  model.keptChecksum = 0;
  if (old == nullptr) return;
  // The fill covers the characters but not the terminator. It comes after the new path is stored,
  // so the record does not point at overwritten text.
  std::memset(old, kFreedFill, std::strlen(old));
  std::free(old);
}

ListReferrerForm* CreateListReferrerForm(std::uint32_t formId, std::uint32_t kind, ListForm* list,
                                         const std::vector<void*>& references) {
  ListReferrerForm* form = CreateListReferrerFormOutsideArray(formId, kind, list);
  for (void* reference : references) GameArrayAppend(form->references, reference);
  // The references are appended first, so the form enters the array with its initial references
  // complete.
  AddToFormArray(form);
  return form;
}

ListReferrerForm* CreateListReferrerFormOutsideArray(std::uint32_t formId, std::uint32_t kind, ListForm* list) {
  auto* form = NewForm<ListReferrerForm>(formId, ObjectKind::ListReferrer, FormTable().vtable());
  form->kind = kind;
  form->list = list;
  return form;
}

void ListReferrerFormAddReference(ListReferrerForm* form, void* reference) {
  GameArrayAppend(form->references, reference);
}

void ListReferrerFormSetList(ListReferrerForm* form, ListForm* list) {
  std::atomic_ref<ListForm*>(form->list).store(list, std::memory_order_release);
}

// The subject is not registered and gets no form ID here, so its address is the way to reach it.
ConditionSubject* CreateConditionSubject(RaceForm* race, std::uint8_t formType) {
  auto* subject = static_cast<ConditionSubject*>(NewGameObject(sizeof(ConditionSubject)));
  subject->ref.formType = formType;
  subject->race = race;
  return subject;
}

PlainReference* CreatePlainReference() {
  auto* reference = static_cast<PlainReference*>(NewGameObject(sizeof(PlainReference)));
  reference->ref.formType = addr::kPlainReferenceFormType;
  return reference;
}

AddonInitRecord AddonInitOf(const ArmorAddonForm* addon) {
  std::lock_guard lock(g_mutex);
  auto it = Addons().find(addon);
  // An unknown addon yields the same record as one never initialised: no calls and false.
  return it == Addons().end() ? AddonInitRecord{} : it->second.init;
}

bool ModelTablesIntact(const ArmorAddonForm* addon) {
  for (const ModelRecord& model : addon->models) {
    if (model.vtable != ModelTable().vtable()) return false;
  }
  return true;
}

// This forgets only the addon records. An initialisation call on an older addon afterwards is
// reported as one the game did not create.
void ResetForms() {
  std::lock_guard lock(g_mutex);
  Addons().clear();
}

}  // namespace rmf::sim

RMF_SIM_THISCALL_END
