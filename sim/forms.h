// Building the game's forms for a scenario or a test: every kind a plugin of this family reads,
// laid out as the game lays it out, with the virtual tables the game gives it. Forms get a form ID
// and become known to the lookup and the cast.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/addresses.h"
#include "sim/layouts.h"

namespace rmf::sim {

GenericForm* CreateGenericForm(std::uint32_t formId);
KeywordForm* CreateKeyword(std::uint32_t formId);

// The race's component payload, 14 bytes and six words get values derived from the form ID, so a
// copy from another race is visible.
RaceForm* CreateRace(std::uint32_t formId, std::uint32_t flags = 1);
void SetRaceKeywords(RaceForm* race, const std::vector<KeywordForm*>& keywords);

ListForm* CreateList(std::uint32_t formId);
void ListAppend(ListForm* list, void* entry);
// Removes the `occurrence`-th slot holding the entry (1 = the first); false when there is none.
bool ListRemove(ListForm* list, const void* entry, std::uint32_t occurrence = 1);
// Null removes the second array; otherwise installs a new one holding these entries.
void ListSetSecondArray(ListForm* list, const std::optional<std::vector<void*>>& entries);
// The same with form IDs as the game keeps them, which need not name an existing form.
void ListSetSecondArrayIds(ListForm* list, const std::optional<std::vector<std::uint32_t>>& formIds);

// Armors join the data handler's armor array.
ArmorForm* CreateArmor(std::uint32_t formId);
void ArmorAttachAddon(ArmorForm* armor, ArmorAddonForm* addon);

struct AddonSpec {
  RaceForm* primaryRace = nullptr;
  std::vector<RaceForm*> additionalRaces;
  // Model k is for sex k % 2 (0 male) and pair k / 2 (0 third person): the simulated game's own
  // statement of the order, kept apart from the plugin's (host/model_slot.h) on purpose.
  std::array<std::string, 4> models;
  std::array<std::uint32_t, 4> modelWord14{};  // +0x14 of model record k (0 when absent)
  std::array<std::uint32_t, 4> modelWord18{};  // +0x18 of model record k
  std::uint32_t word1C = 0, word20 = 0, word24 = 0, wordA4 = 0, wordC0 = 0;
  std::uint8_t byte28 = 0, byte29 = 0;
  std::uint8_t pairedModel[2] = {0, 0};  // by sex
};
ArmorAddonForm* CreateAddon(std::uint32_t formId, const AddonSpec& spec);
// The game gives model record k a new text of its own and frees the one it had (overwritten
// first, as a debug heap does), as when the addon's data changes after a plugin's setup.
void AddonReplaceModelText(ArmorAddonForm* addon, unsigned k, const std::string& text);

// List referrers (the forms the scenario format calls "collected") join the data handler's form array.
ListReferrerForm* CreateListReferrerForm(std::uint32_t formId, std::uint32_t kind, ListForm* list,
                                         const std::vector<void*>& references = {});
// A form of the same layout that is not in that array (until it is added to it, if ever): one that
// only another form's references reach.
ListReferrerForm* CreateListReferrerFormOutsideArray(std::uint32_t formId, std::uint32_t kind, ListForm* list);

void ListReferrerFormAddReference(ListReferrerForm* form, void* reference);
// The game points the form at another list with one aligned store, as readers on other threads expect.
void ListReferrerFormSetList(ListReferrerForm* form, ListForm* list);

// The object a GetIsRace condition is asked about (not a form).
// An actor of that race; with another form type, an object of an actor's size that is no actor.
ConditionSubject* CreateConditionSubject(RaceForm* race, std::uint8_t formType = addr::kActorFormType);
// A plain reference: no race, and with the page heap a read at an actor's +0x130 faults.
PlainReference* CreatePlainReference();

// A new, default armor addon as the game's factory makes it (not yet initialised).
ArmorAddonForm* ConstructArmorAddon(std::uint32_t formId);

// How the addon's own slot 1 (initialisation) was called.
struct AddonInitRecord {
  int calls = 0;
  bool calledBeforeFieldWrites = false;  // the first call saw the fields as constructed
};
AddonInitRecord AddonInitOf(const ArmorAddonForm* addon);

// Whether every model record still has the game's model vtable (a wrong-sized copy between
// records would overwrite the next record's).
bool ModelTablesIntact(const ArmorAddonForm* addon);

void ResetForms();

}  // namespace rmf::sim
