// The game's objects as the simulated game lays them out: only the fields that plugins of this
// kind read or write sit at fixed offsets; the rest is padding. Built for the 32-bit game only.
// Written apart from the plugin's layouts (host/host.h) on purpose; the two are compared by name
// in tests/wine/descriptions_agree_test.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rmf::sim {

using VTable = const void* const*;

// Three 32-bit words: slots, capacity, count. Storage comes from the game heap.
struct HostArray {
  void** slots;            // +0x00
  std::uint32_t capacity;  // +0x04
  std::uint32_t count;     // +0x08
};

// Common head of every form.
struct FormHead {
  VTable vtable;            // +0x00
  std::uint32_t unknown04;  // +0x04
  std::uint32_t flags;      // +0x08
  std::uint32_t formId;     // +0x0C: top byte is the defining mod's load index
};

struct GenericForm {
  FormHead head;
  std::uint8_t pad10[0x30];
};

struct KeywordForm {
  FormHead head;
  std::uint8_t pad10[0x30];
};

// What a race's spell list points at: the simulator keeps its spells as 24 opaque bytes.
struct SpellListData {
  std::uint8_t payload[0x18];
};

// The race's spell list at +0x28: a vtable and one data pointer; slot 3 copies another spell list
// into it.
struct SpellList {
  VTable vtable;        // +0x00
  SpellListData* data;  // +0x04
};

// The race's skin (an armor) at +0x30 and its body-slot component at +0x38, which a copy of the
// spell list must leave as they are. Their words are opaque here.
struct RaceSkin {
  VTable vtable;         // +0x00
  std::uint8_t word[4];  // +0x04
};
struct RaceBodySlots {
  VTable vtable;          // +0x00
  std::uint8_t words[8];  // +0x04
};

// What the cast to the keyword-holder type yields for a race (race + 0x44).
struct KeywordHolder {
  VTable vtable;           // +0x00
  KeywordForm** keywords;  // +0x04
  std::uint32_t count;     // +0x08
};

struct RaceForm {
  FormHead head;  // +0x00; flags bit 0 makes addons with this primary race eligible
  std::uint8_t pad10[0x18];
  SpellList spellList;      // +0x28
  RaceSkin skin;            // +0x30
  RaceBodySlots bodySlots;  // +0x38
  KeywordHolder keywords;   // +0x44 (array +0x48, count +0x4C)
  std::uint8_t pad50[0x30];
  std::uint8_t bytes80[14];  // +0x80..+0x8D
  std::uint8_t pad8E[0x16];
  std::uint32_t wordA4;  // +0xA4
  std::uint32_t wordA8;  // +0xA8
  std::uint32_t wordAC;  // +0xAC
  std::uint8_t padB0[0x24];
  std::uint32_t wordD4;  // +0xD4
  std::uint32_t wordD8;  // +0xD8
  std::uint32_t wordDC;  // +0xDC
  std::uint8_t padE0[0x20];
};

// What a GetIsRace condition is evaluated on: a reference. Only an actor (form type 0x3E, 0x19C
// bytes, the player too) holds a race, at +0x130; a plain reference (0x3D) is 0x54 bytes long.
struct ReferenceHead {
  FormHead head;            // +0x00
  std::uint16_t unknown10;  // +0x10
  std::uint8_t formType;    // +0x12
  std::uint8_t unknown13;   // +0x13
};

struct PlainReference {
  ReferenceHead ref;
  std::uint8_t pad14[0x40];
};

// An actor; with another form type, an object of an actor's size that is none.
struct ConditionSubject {
  ReferenceHead ref;
  std::uint8_t pad14[0x11C];
  RaceForm* race;  // +0x130
  std::uint8_t pad134[0x68];
};

// A list's optional second array: the forms a script added at run time, kept by form ID.
struct ListSecondArray {
  std::uint32_t* formIds;  // +0x00
  std::uint32_t capacity;  // +0x04
  std::uint32_t count;     // +0x08
};

struct ListForm {
  FormHead head;
  std::uint32_t unknown10;  // +0x10
  HostArray entries;        // +0x14 slots, +0x18 capacity, +0x1C count
  ListSecondArray* second;  // +0x20, may be null
  std::uint8_t pad24[0x1C];
};

struct ArmorForm {
  FormHead head;
  std::uint8_t pad10[0x104];
  HostArray addons;  // +0x114 slots, +0x118 capacity, +0x11C count
  std::uint8_t pad120[0x20];
};

// Four per addon, 0x1C apart; +0x14..+0x1F of record k reaches into the next record (or, for
// record 3, the addon's word at +0xA4), which is why all records share one vtable.
struct ModelRecord {
  VTable vtable;  // +0x00: slot 4 returns the path, slot 5 sets it (see sim/model_paths.h)
  char* path;     // +0x04: the game's own copy of the text, or the caller's pointer when kept; or null
  // +0x08, +0x0C: for a kept pointer, the text's length plus one and its checksum when it was
  // handed over (0 for the game's own copy), to see it freed or overwritten later.
  std::uint32_t keptSize;
  std::uint32_t keptChecksum;
  std::uint8_t pad10[0x4];
  std::uint32_t word14;  // +0x14: a pointer, 0 when absent
  std::uint32_t word18;  // +0x18
};

struct ArmorAddonForm {
  FormHead head;
  std::uint8_t pad10[0x8];
  RaceForm* primaryRace;        // +0x18
  std::uint32_t word1C;         // +0x1C: first word of a 12-byte sub-object
  std::uint32_t word20;         // +0x20
  std::uint32_t word24;         // +0x24
  std::uint8_t byte28;          // +0x28
  std::uint8_t byte29;          // +0x29
  std::uint8_t pairedModel[2];  // +0x2A sex 0 (male), +0x2B sex 1 (female)
  std::uint8_t pad2C[0x8];
  ModelRecord models[4];  // +0x34 + 0x1C * k
  std::uint32_t wordA4;   // +0xA4
  std::uint8_t padA8[0xC];
  HostArray additionalRaces;  // +0xB4 slots, +0xB8 capacity, +0xBC count
  std::uint32_t wordC0;       // +0xC0
  std::uint8_t padC4[0x1C];
};

// A form of the data handler's form array that may refer to a list.
struct ListReferrerForm {
  FormHead head;
  std::uint8_t pad10[0x2C];
  std::uint32_t kind;    // +0x3C: 3 for the forms whose list references are redirected
  HostArray references;  // +0x40 slots, +0x44 capacity, +0x48 count
  std::uint8_t pad4C[0x44];
  ListForm* list;  // +0x90
  std::uint8_t pad94[0xC];
};

struct ModRecord {
  std::uint8_t pad00[0x20];
  char fileName[0x104];  // +0x20, NUL-terminated
  std::uint8_t pad124[0x2E8];
  std::uint8_t loadIndex;  // +0x40C
  std::uint8_t pad40D[0xB];
  const char* description;  // +0x418, may be null
  std::uint8_t pad41C[0x4];
};

struct ModNode {
  ModRecord* record;  // +0x00
  ModNode* next;      // +0x04
};

struct DataHandler {
  std::uint8_t pad00[0x98];
  HostArray forms;  // +0x98 slots, +0x9C capacity, +0xA0 count
  std::uint8_t padA4[0x9C];
  HostArray armors;  // +0x140 slots, +0x144 capacity, +0x148 count
  std::uint8_t pad14C[0x548];
  ModNode firstMod;        // +0x694, inline
  std::uint32_t modCount;  // +0x69C
  ModRecord* mods[255];    // +0x6A0
};

struct Setting {
  VTable vtable;      // +0x00
  const char* value;  // +0x04, may be null
};

// Word 0: fixed-string handle of the menu name; byte +4: non-zero when the menu opens.
struct MenuOpenCloseEvent {
  std::uint32_t menuName;
  std::uint8_t opening;
  std::uint8_t pad05[3];
};

// The object in the menu-manager cell; the event source lies inline at +4.
struct MenuManager {
  VTable vtable;                 // +0x00
  std::uint32_t eventSource[4];  // +0x04: the source; its sinks are kept by the simulator
};

// Objects reached through a cell whose inner state the simulator keeps aside.
struct OpaqueGameObject {
  VTable vtable;
  std::uint32_t words[7];
};

static_assert(sizeof(void*) == 4, "the game is a 32-bit process");
static_assert(sizeof(HostArray) == 12);
static_assert(offsetof(FormHead, flags) == 0x08 && offsetof(FormHead, formId) == 0x0C);
static_assert(offsetof(ReferenceHead, formType) == 0x12 && sizeof(PlainReference) == 0x54);
static_assert(offsetof(ConditionSubject, race) == 0x130 && sizeof(ConditionSubject) == 0x19C);
static_assert(offsetof(RaceForm, spellList) == 0x28 && offsetof(RaceForm, skin) == 0x30 &&
              offsetof(RaceForm, bodySlots) == 0x38 && offsetof(RaceForm, keywords) == 0x44);
static_assert(offsetof(RaceForm, keywords) + offsetof(KeywordHolder, keywords) == 0x48);
static_assert(offsetof(RaceForm, keywords) + offsetof(KeywordHolder, count) == 0x4C);
static_assert(offsetof(RaceForm, bytes80) == 0x80 && offsetof(RaceForm, wordA4) == 0xA4);
static_assert(offsetof(RaceForm, wordAC) == 0xAC && offsetof(RaceForm, wordD4) == 0xD4);
static_assert(offsetof(RaceForm, wordDC) == 0xDC);
static_assert(offsetof(ConditionSubject, race) == 0x130);
static_assert(offsetof(ListSecondArray, count) == 0x08);
static_assert(offsetof(ListForm, entries) == 0x14 && offsetof(ListForm, second) == 0x20);
static_assert(offsetof(ArmorForm, addons) == 0x114);
static_assert(sizeof(ModelRecord) == 0x1C && offsetof(ModelRecord, word14) == 0x14);
static_assert(offsetof(ArmorAddonForm, primaryRace) == 0x18 && offsetof(ArmorAddonForm, word20) == 0x20);
static_assert(offsetof(ArmorAddonForm, word24) == 0x24 && offsetof(ArmorAddonForm, byte28) == 0x28);
static_assert(offsetof(ArmorAddonForm, pairedModel) == 0x2A && sizeof(ArmorAddonForm::pairedModel) == 2);
static_assert(offsetof(ArmorAddonForm, models) == 0x34);
static_assert(offsetof(ArmorAddonForm, models) + 3 * sizeof(ModelRecord) + 0x1C == 0xA4);
static_assert(offsetof(ArmorAddonForm, wordA4) == 0xA4);
static_assert(offsetof(ArmorAddonForm, additionalRaces) == 0xB4 && offsetof(ArmorAddonForm, wordC0) == 0xC0);
static_assert(offsetof(ListReferrerForm, kind) == 0x3C && offsetof(ListReferrerForm, references) == 0x40);
static_assert(offsetof(ListReferrerForm, references) + offsetof(HostArray, count) == 0x48);
static_assert(offsetof(ListReferrerForm, list) == 0x90);
static_assert(offsetof(ModRecord, fileName) == 0x20 && offsetof(ModRecord, loadIndex) == 0x40C);
static_assert(offsetof(ModRecord, description) == 0x418);
static_assert(offsetof(DataHandler, forms) == 0x98 && offsetof(DataHandler, forms) + 8 == 0xA0);
static_assert(offsetof(DataHandler, armors) == 0x140 && offsetof(DataHandler, armors) + 8 == 0x148);
static_assert(offsetof(DataHandler, firstMod) == 0x694 && offsetof(DataHandler, modCount) == 0x69C);
static_assert(offsetof(DataHandler, mods) == 0x6A0);
static_assert(offsetof(Setting, value) == 0x04);
static_assert(offsetof(MenuOpenCloseEvent, opening) == 0x04);
static_assert(offsetof(MenuManager, eventSource) == 0x04);

}  // namespace rmf::sim
