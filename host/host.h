// The game (Skyrim 1.9.32.0) as the plugin sees it: every address, cell and type descriptor in one
// table, the object layouts the plugin reads and writes, and typed calls into the game. The
// simulated game describes the same game apart (sim/addresses.h, sim/layouts.h);
// tests/wine/descriptions_agree_test.cpp compares the two by name, so a change here must be made
// there too.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rmf::host {

// ---- Every fixed fact of the game the plugin relies on ---------------------------------------
// Addresses of game functions, cells and objects, run-time type descriptors for the dynamic cast,
// virtual slots (counted in the game's layout) and fixed numbers, as one list of (namespace, name,
// value). The constants are made from it, and tests/wine/descriptions_agree_test.cpp walks it
// against the simulated game's description: an entry added here without its counterpart there, or
// a counterpart removed, fails that test.
#define RMF_HOST_FACTS(X)                                                                        \
  X(fn, kLookupFormById, 0x451A30)       /* cdecl (form ID) -> form or null */                   \
  X(fn, kDynamicCast, 0xF51DAE)          /* cdecl (object, 0, from, to, 0) */                    \
  X(fn, kHeapAllocate, 0xA48D60)         /* thiscall heap (size, 0, 0); raises or gives null */  \
  X(fn, kHeapFree, 0xA487B0)             /* thiscall heap (block, 0) */                          \
  X(fn, kAddMenuEventSink, 0x6E3E30)     /* thiscall event source (sink) */                      \
  X(fn, kMakeFixedString, 0xA511C0)      /* thiscall handle slot (text) */                       \
  X(fn, kSettingLookup, 0x5263E0)        /* thiscall collection (name, Setting**) -> u8 */       \
  X(fn, kConsolePrint, 0x8486F0)         /* thiscall console (format, va_list) */                \
  X(fn, kGetIsRace, 0x508560)            /* cdecl condition function we replace */               \
  X(cell, kMenuManager, 0x12E3548)       /* pointer; its event source is at +4 */                \
  X(cell, kDataHandler, 0x12E2CB8)       /* pointer to the data handler */                       \
  X(cell, kListFormFactory, 0x12E591C)   /* pointer to the list form factory */                  \
  X(cell, kArmorAddonFactory, 0x12E5948) /* pointer to the armor addon factory */                \
  X(cell, kSettingsFirst, 0x1B97F14)     /* setting collection asked first */                    \
  X(cell, kSettingsSecond, 0x1B8FAF8)    /* setting collection asked second */                   \
  X(cell, kTlsIndex, 0x1BBEB54)          /* the game module's TLS index */                       \
  X(cell, kConsole, 0x1B10B58)           /* pointer; null while no console exists */             \
  X(cell, kHeap, 0x1B418B0)              /* the heap object itself (not a pointer) */            \
  X(type, kForm, 0x123B000)                                                                      \
  X(type, kListForm, 0x123BA64)                                                                  \
  X(type, kRaceForm, 0x123FBA0)                                                                  \
  X(type, kKeywordForm, 0x123D1B4)                                                               \
  X(type, kArmorAddonForm, 0x1242EA4)                                                            \
  X(type, kKeywordHolder, 0x123B0F4)                                                             \
  X(slot, kFactoryCreate, 1)              /* a form factory's: makes a new form */               \
  X(slot, kFormInitialise, 1)             /* a new armor addon's: initialises it */              \
  X(slot, kSpellListCopy, 3)              /* a race's spell list: copies another one into it */  \
  X(slot, kModelPathGet, 4)               /* a model record's: its path text */                  \
  X(slot, kModelPathSet, 5)               /* a model record's: sets its path text */             \
  X(game, kRuntimeVersion, 0x09200000)    /* 1.9.32.0, as the script extender reports it */      \
  X(extender, kMessagingInterface, 5)     /* QueryInterface id of the messaging interface */     \
  X(extender, kMessagingVersion, 2)       /* the messaging interface's version */                \
  X(game, kThreadReportFlagOffset, 0x2F8) /* the report flag in the game's thread-local block */ \
  X(game, kActorFormType, 0x3E)           /* form type of an actor (the player too) */

#define RMF_HOST_FACT_CONSTANT(space, name, value) \
  namespace space {                                \
  inline constexpr std::uintptr_t name = value;    \
  }
RMF_HOST_FACTS(RMF_HOST_FACT_CONSTANT)
#undef RMF_HOST_FACT_CONSTANT

// The same list as data, each entry named "<namespace>::<name>".
struct HostFact {
  const char* name;
  std::uintptr_t value;
};
#define RMF_HOST_FACT_ENTRY(space, name, value) HostFact{#space "::" #name, value},
inline constexpr HostFact kHostFacts[] = {RMF_HOST_FACTS(RMF_HOST_FACT_ENTRY)};
#undef RMF_HOST_FACT_ENTRY

// ---- Object layouts ---------------------------------------------------------------------------
template <class T>
struct HostArray {
  T** slots;               // 0x00 storage on the game heap
  std::uint32_t capacity;  // 0x04
  std::uint32_t count;     // 0x08
};

struct Form {
  void* vtable;          // 0x00
  std::uint32_t pad04;   // 0x04
  std::uint32_t flags;   // 0x08
  std::uint32_t formId;  // 0x0C top byte: load index of the defining mod
};

struct KeywordForm;  // only ever compared by identity

struct KeywordHolder {
  void* vtable;            // 0x00
  KeywordForm** keywords;  // 0x04
  std::uint32_t count;     // 0x08
};

struct RaceForm {
  Form form;                       // 0x00 flags bit 0: addons of this primary race get variants
  std::uint8_t pad10[0x18];        // 0x10
  std::uint8_t spellList[8];       // 0x28 vtable and data; slot 3 copies another spell list into it
  std::uint8_t skin[8];            // 0x30 never touched
  std::uint8_t bodySlots[0x0C];    // 0x38 never touched
  void* keywordHolderVtable;       // 0x44
  KeywordForm** keywords;          // 0x48
  std::uint32_t keywordCount;      // 0x4C
  std::uint8_t pad50[0x30];        // 0x50
  std::uint8_t copiedBytes[14];    // 0x80 .. 0x8D
  std::uint8_t pad8E[0x16];        // 0x8E
  std::uint32_t copiedWordsA4[3];  // 0xA4, 0xA8, 0xAC
  std::uint8_t padB0[0x24];        // 0xB0
  std::uint32_t copiedWordsD4[3];  // 0xD4, 0xD8, 0xDC
};

// Forms a script added to a list at run time, kept by form ID.
struct ListSecondArray {
  std::uint32_t* formIds;  // 0x00
  std::uint32_t capacity;  // 0x04
  std::uint32_t count;     // 0x08
};

struct ListForm {
  Form form;                // 0x00
  std::uint32_t pad10;      // 0x10
  HostArray<Form> entries;  // 0x14 slots, 0x18 capacity, 0x1C count
  ListSecondArray* second;  // 0x20 entries added at run time; may be null
};

struct ModelRecord {
  void* vtable;              // 0x00 slot 4: path getter, slot 5: path setter
  std::uint8_t pad04[0x10];  // 0x04
  std::uint32_t extra;       // 0x14 non-zero when the record carries data to copy
  std::uint32_t pad18;       // 0x18
};

struct ArmorAddonForm {
  Form form;                            // 0x00
  std::uint8_t pad10[8];                // 0x10
  RaceForm* primaryRace;                // 0x18
  std::uint32_t subObjectFirst;         // 0x1C never touched
  std::uint32_t word20;                 // 0x20
  std::uint32_t word24;                 // 0x24
  std::uint8_t byte28;                  // 0x28
  std::uint8_t byte29;                  // 0x29
  std::uint8_t pairedModel[2];          // 0x2A male, 0x2B female (by Sex)
  std::uint8_t pad2C[8];                // 0x2C
  ModelRecord models[4];                // 0x34 + 0x1C * k; k's slot: SlotOfModel (host/model_slot.h)
  std::uint32_t wordA4;                 // 0xA4
  std::uint8_t padA8[0x0C];             // 0xA8
  HostArray<RaceForm> additionalRaces;  // 0xB4
  std::uint32_t wordC0;                 // 0xC0
};

struct ArmorForm {
  Form form;                         // 0x00
  std::uint8_t pad10[0x104];         // 0x10
  HostArray<ArmorAddonForm> addons;  // 0x114
};

// A form whose list reference the background pass may redirect (kind value 3).
struct ListReferrerForm {
  Form form;                   // 0x00
  std::uint8_t pad10[0x2C];    // 0x10
  std::uint32_t kind;          // 0x3C
  HostArray<Form> references;  // 0x40 slots, 0x44 capacity, 0x48 count
  std::uint8_t pad4C[0x44];    // 0x4C
  ListForm* listReference;     // 0x90
};

struct ModRecord {
  std::uint8_t pad00[0x20];   // 0x00
  char fileName[0x3EC];       // 0x20 NUL-terminated
  std::uint8_t loadIndex;     // 0x40C
  std::uint8_t pad40D[0x0B];  // 0x40D
  const char* description;    // 0x418 may be null
};

struct ModListNode {
  ModRecord* mod;     // 0x00 null ends the list
  ModListNode* next;  // 0x04 null ends the list
};

inline constexpr std::size_t kMaxLoadedMods = 255;

struct DataHandler {
  std::uint8_t pad00[0x98];               // 0x00
  HostArray<Form> forms;                  // 0x98 slots, 0x9C capacity, 0xA0 count
  std::uint8_t padA4[0x9C];               // 0xA4
  HostArray<ArmorForm> armors;            // 0x140 slots, 0x144 capacity, 0x148 count
  std::uint8_t pad14C[0x548];             // 0x14C
  ModListNode firstModNode;               // 0x694 embedded first node
  std::uint32_t loadedModCount;           // 0x69C
  ModRecord* loadedMods[kMaxLoadedMods];  // 0x6A0 in load order
};

struct Setting {
  void* vtable;       // 0x00
  const char* value;  // 0x04 may be null
};

struct MenuOpenCloseEvent {
  std::uint32_t menuName;  // 0x00 fixed-string handle
  std::uint8_t opening;    // 0x04 zero when the menu closes
};

struct MenuManager {
  void* vtable;                     // 0x00
  std::uint8_t menuEventSource[4];  // 0x04 the menu open/close event source starts here
};

// The object a condition is evaluated on: any reference. Only an actor (form type
// game::kActorFormType) is long enough to hold a race, at 0x130; a plain reference is 0x54 bytes.
struct ConditionSubject {
  std::uint8_t pad00[0x12];   // 0x00
  std::uint8_t formType;      // 0x12
  std::uint8_t pad13[0x11D];  // 0x13
  RaceForm* race;             // 0x130 only in an actor
};

// Records of the script extender's plugin interface. Its functions are plain cdecl functions.
struct SkseInterface {
  std::uint32_t skseVersion;                         // 0x00
  std::uint32_t runtimeVersion;                      // 0x04
  std::uint32_t editorVersion;                       // 0x08
  std::uint32_t isEditor;                            // 0x0C
  void*(__cdecl* queryInterface)(std::uint32_t id);  // 0x10 an interface record, or null
  std::uint32_t(__cdecl* getPluginHandle)();         // 0x14 valid only during Query and Load
  std::uint32_t(__cdecl* getReleaseIndex)();         // 0x18
};

// A message of the script extender's messaging interface.
struct ExtenderMessage {
  const char* sender;    // 0x00 "SKSE" for the extender's own
  std::uint32_t type;    // 0x04
  std::uint32_t length;  // 0x08
  void* data;            // 0x0C
};
using ExtenderMessageCallback = void(__cdecl*)(ExtenderMessage* message);

struct MessagingInterface {
  std::uint32_t version;  // 0x00
  bool(__cdecl* registerListener)(std::uint32_t handle, const char* sender,
                                  ExtenderMessageCallback callback);  // 0x04
  bool(__cdecl* dispatch)(std::uint32_t handle, std::uint32_t type, void* data, std::uint32_t length,
                          const char* receiver);         // 0x08
  void*(__cdecl* getEventDispatcher)(std::uint32_t id);  // 0x0C
};

struct PluginInfo {
  std::uint32_t infoVersion;  // 0x00
  const char* name;           // 0x04
  std::uint32_t version;      // 0x08
};

static_assert(offsetof(Form, formId) == 0x0C);
static_assert(offsetof(KeywordHolder, count) == 0x08);
static_assert(offsetof(RaceForm, spellList) == 0x28 && offsetof(RaceForm, skin) == 0x30 &&
              offsetof(RaceForm, bodySlots) == 0x38 && offsetof(RaceForm, keywords) == 0x48 &&
              offsetof(RaceForm, keywordCount) == 0x4C && offsetof(RaceForm, copiedBytes) == 0x80 &&
              offsetof(RaceForm, copiedWordsA4) == 0xA4 && offsetof(RaceForm, copiedWordsD4) == 0xD4);
static_assert(offsetof(ListSecondArray, count) == 0x08);
static_assert(offsetof(ListForm, entries) == 0x14 && offsetof(ListForm, second) == 0x20);
static_assert(sizeof(ModelRecord) == 0x1C && offsetof(ModelRecord, extra) == 0x14);
static_assert(offsetof(ArmorAddonForm, primaryRace) == 0x18 && offsetof(ArmorAddonForm, word20) == 0x20 &&
              offsetof(ArmorAddonForm, byte28) == 0x28 && offsetof(ArmorAddonForm, pairedModel) == 0x2A &&
              offsetof(ArmorAddonForm, models) == 0x34 && offsetof(ArmorAddonForm, wordA4) == 0xA4 &&
              offsetof(ArmorAddonForm, additionalRaces) == 0xB4 && offsetof(ArmorAddonForm, wordC0) == 0xC0);
static_assert(offsetof(ArmorForm, addons) == 0x114);
static_assert(offsetof(ListReferrerForm, kind) == 0x3C && offsetof(ListReferrerForm, references) == 0x40 &&
              offsetof(ListReferrerForm, listReference) == 0x90);
static_assert(offsetof(ModRecord, fileName) == 0x20 && offsetof(ModRecord, loadIndex) == 0x40C &&
              offsetof(ModRecord, description) == 0x418);
static_assert(offsetof(DataHandler, forms) == 0x98 && offsetof(DataHandler, armors) == 0x140 &&
              offsetof(DataHandler, firstModNode) == 0x694 && offsetof(DataHandler, loadedModCount) == 0x69C &&
              offsetof(DataHandler, loadedMods) == 0x6A0);
static_assert(offsetof(Setting, value) == 0x04);
static_assert(offsetof(MenuOpenCloseEvent, opening) == 0x04);
static_assert(offsetof(ConditionSubject, formType) == 0x12 && offsetof(ConditionSubject, race) == 0x130);
static_assert(offsetof(SkseInterface, runtimeVersion) == 0x04 && offsetof(SkseInterface, isEditor) == 0x0C &&
              offsetof(SkseInterface, queryInterface) == 0x10 && offsetof(SkseInterface, getPluginHandle) == 0x14 &&
              offsetof(SkseInterface, getReleaseIndex) == 0x18);
static_assert(offsetof(ExtenderMessage, type) == 0x04 && offsetof(ExtenderMessage, data) == 0x0C);
static_assert(offsetof(MessagingInterface, registerListener) == 0x04 && offsetof(MessagingInterface, dispatch) == 0x08);
static_assert(offsetof(PluginInfo, name) == 0x04 && offsetof(PluginInfo, version) == 0x08);

// ---- Typed calls into the game ----------------------------------------------------------------
Form* LookupFormById(std::uint32_t formId);
void* DynamicCast(const void* object, std::uintptr_t fromType, std::uintptr_t toType);

RaceForm* AsRace(Form* form);
ListForm* AsList(Form* form);
KeywordForm* AsKeyword(Form* form);
ArmorAddonForm* AsArmorAddon(Form* form);
KeywordHolder* KeywordHolderOf(RaceForm* race);

// Creates a form through a factory's slot 1; null when the factory is null or made nothing.
Form* CreateForm(void* factory);

// Null when the game's heap cannot allocate.
void* HeapAllocate(std::size_t size);
void HeapFree(void* block);

// Slot 1 of a form just made by a factory, called once before any field is written.
void InitializeNewForm(Form* form);
const char* ModelPath(ModelRecord& record);  // slot 4
// Slot 5. The game may keep the pointer instead of copying: hand it a text that lives for good.
void SetModelPath(ModelRecord& record, const char* path);
// Slot 3 of a race's spell list: makes `target`'s spell list equal in content to `source`'s.
void CopyRaceSpellList(RaceForm& target, RaceForm& source);

std::uint32_t MakeFixedString(const char* text);
// False (and nothing registered) while the game has no menu manager yet.
bool AddMenuEventSink(void* sink);
// Registers `callback` for the script extender's own messages; false when the extender offers no
// messaging interface of a version we know or declines. Only during Load: the handle is valid then.
bool ListenToExtenderMessages(const SkseInterface* skse, ExtenderMessageCallback callback);
bool IsFromExtender(const ExtenderMessage* message);
Setting* LookupSetting(const char* name);  // both collections, in order; null when neither has it

DataHandler* DataHandlerCell();
// The calling thread's report flag in the game's thread-local block; false when there is no block.
bool ThreadReportFlag();
void* Console();

inline std::uint8_t LoadIndexOf(const Form* form) { return static_cast<std::uint8_t>(form->formId >> 24); }
inline std::uint32_t ComposeFormId(std::uint8_t loadIndex, std::uint32_t localId) {
  return (static_cast<std::uint32_t>(loadIndex) << 24) | localId;
}

}  // namespace rmf::host
