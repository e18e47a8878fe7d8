// The plugin's description of the game (host/host.h) and the simulated game's (sim/addresses.h,
// sim/layouts.h) are written apart on purpose, so that a mistake in one shows against the other.
// This compares them by name: a change made on one side only fails here, naming both.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "host/host.h"
#include "sim/addresses.h"
#include "sim/layouts.h"
#include "sim/script_extender.h"

namespace rmf::test {
namespace {

// One value as each side states it, with the source text of both expressions kept for the failure
// message. Addresses, offsets and sizes all fit the one integer type, so a single comparison
// serves for them all.
struct Counterparts {
  const char* plugin;
  std::uintptr_t pluginValue;
  const char* sim;
  std::uintptr_t simValue;
};

// The # operator takes each argument as written, before any macro in it is expanded, so a message
// shows offsetof(Form, flags) and not what offsetof turns into. The comma inside offsetof does not
// split the argument, because it stands within parentheses; a bare comma, outside any, would. The
// casts are needed because braces refuse a narrowing conversion.
#define RMF_COUNTERPARTS(pluginName, simName)                                                                \
  Counterparts {                                                                                             \
#pluginName, static_cast < std::uintptr_t>(pluginName), #simName, static_cast < std::uintptr_t>(simName) \
  }

// Uses EXPECT and not ASSERT, so one wrong pair does not hide those after it. std::hex stays in
// force for the rest of the message and covers both numbers: values 32 and 36 are reported as "=
// 0x20 but" and "= 0x24".
void ExpectSame(const Counterparts& c) {
  EXPECT_EQ(c.pluginValue, c.simValue) << c.plugin << " = 0x" << std::hex << c.pluginValue << " but " << c.sim
                                       << " = 0x" << c.simValue;
}

// The simulated game's counterpart of each entry of the plugin's list of facts (host::kHostFacts).
struct SimCounterpart {
  // Matched as text against the fact's name, so it must be spelled exactly alike, prefix included.
  // The compiler does not check the string itself; a misspelled name shows up as an entry that
  // matches no fact.
  const char* plugin;  // the entry's name in the plugin's list
  const char* sim;
  std::uintptr_t simValue;
};

// Expands to two initialisers, the name and the value, which fill the last two members of a
// SimCounterpart. The plugin's name is written by hand in front of it, because the names on the
// two sides often differ, as with fn::kAddMenuEventSink and sim::addr::kAddEventSink.
#define RMF_SIM(name) #name, static_cast < std::uintptr_t>(name)

// The order of the rows does not matter, since both the compile-time check and the test search by
// name. The values come from the simulated game's own constants: taking one from the host
// namespace instead would compare the plugin with itself and could not fail.
constexpr SimCounterpart kSimCounterparts[] = {
    {"fn::kLookupFormById", RMF_SIM(sim::addr::kLookupFormById)},
    {"fn::kDynamicCast", RMF_SIM(sim::addr::kDynamicCast)},
    {"fn::kHeapAllocate", RMF_SIM(sim::addr::kHeapAllocate)},
    {"fn::kHeapFree", RMF_SIM(sim::addr::kHeapFree)},
    {"fn::kAddMenuEventSink", RMF_SIM(sim::addr::kAddEventSink)},
    {"fn::kMakeFixedString", RMF_SIM(sim::addr::kFixedStringConstruct)},
    {"fn::kSettingLookup", RMF_SIM(sim::addr::kSettingLookup)},
    {"fn::kConsolePrint", RMF_SIM(sim::addr::kConsolePrint)},
    {"fn::kGetIsRace", RMF_SIM(sim::addr::kGetIsRace)},
    {"cell::kMenuManager", RMF_SIM(sim::addr::kMenuManagerCell)},
    {"cell::kDataHandler", RMF_SIM(sim::addr::kDataHandlerCell)},
    {"cell::kListFormFactory", RMF_SIM(sim::addr::kListFactoryCell)},
    {"cell::kArmorAddonFactory", RMF_SIM(sim::addr::kAddonFactoryCell)},
    {"cell::kSettingsFirst", RMF_SIM(sim::addr::kFirstSettingsCell)},
    {"cell::kSettingsSecond", RMF_SIM(sim::addr::kSecondSettingsCell)},
    {"cell::kTlsIndex", RMF_SIM(sim::addr::kThreadLocalIndexCell)},
    {"cell::kConsole", RMF_SIM(sim::addr::kConsoleCell)},
    {"cell::kHeap", RMF_SIM(sim::addr::kHeapObject)},
    {"type::kForm", RMF_SIM(sim::addr::kGenericFormType)},
    {"type::kListForm", RMF_SIM(sim::addr::kListFormType)},
    {"type::kRaceForm", RMF_SIM(sim::addr::kRaceFormType)},
    {"type::kKeywordForm", RMF_SIM(sim::addr::kKeywordFormType)},
    {"type::kArmorAddonForm", RMF_SIM(sim::addr::kArmorAddonFormType)},
    {"type::kKeywordHolder", RMF_SIM(sim::addr::kKeywordHolderType)},
    {"slot::kFactoryCreate", RMF_SIM(sim::slot::kFactoryCreate)},
    {"slot::kFormInitialise", RMF_SIM(sim::slot::kAddonInitialise)},
    {"slot::kSpellListCopy", RMF_SIM(sim::slot::kCopySpellList)},
    {"slot::kModelPathGet", RMF_SIM(sim::slot::kModelGetPath)},
    {"slot::kModelPathSet", RMF_SIM(sim::slot::kModelSetPath)},
    {"game::kRuntimeVersion", RMF_SIM(sim::addr::kRuntimeVersion)},
    {"game::kThreadReportFlagOffset", RMF_SIM(sim::addr::kReportFlagOffset)},
    {"game::kActorFormType", RMF_SIM(sim::addr::kActorFormType)},
    {"extender::kMessagingInterface", RMF_SIM(sim::extender::kMessagingInterfaceId)},
    {"extender::kMessagingVersion", RMF_SIM(sim::extender::kMessagingVersion)},
};

// The same check at compile time, so that a disagreement stops the build of the tests even where
// they cannot run; the test below names the entries.
constexpr bool ListsAgree() {
  // Counts the pairs whose names match. A difference in value ends the check at once, while a name
  // present on one side only shows in the totals at the end.
  std::size_t matched = 0;
  for (const host::HostFact& fact : host::kHostFacts) {
    for (const SimCounterpart& c : kSimCounterparts) {
      // Going through string_view compares the characters; comparing two character pointers would
      // compare addresses, which says nothing about equal text and need not be a constant
      // expression.
      if (std::string_view(fact.name) != c.plugin) continue;
      if (fact.value != c.simValue) return false;
      ++matched;
    }
  }
  // Both totals are needed, one for each direction. With 34 rows and 34 facts that pair up,
  // matched is 34. Add a fact without a row and matched stays 34 against 35 facts; add a row that
  // names no fact and it stays 34 against 35 rows. Either way the result is false.
  return matched == std::size(host::kHostFacts) && matched == std::size(kSimCounterparts);
}
// This needs every name and value on both sides to be a constant expression, so a fact worked out
// at run time cannot go into either list.
static_assert(ListsAgree(), "the plugin's list of game facts and the simulated game's counterparts disagree");

// Gives the first row with that name, or null when there is none, so callers must test the result
// before using it. The pointer leads into the static table and stays valid for the whole run.
const SimCounterpart* CounterpartOf(std::string_view pluginName) {
  for (const SimCounterpart& c : kSimCounterparts)
    if (pluginName == c.plugin) return &c;
  return nullptr;
}

// Every entry of the plugin's list has a counterpart of the same value, and every counterpart
// names an entry of the list: a fact added on one side only fails here.
TEST(DescriptionsAgree, EveryFactOfThePluginsListHasItsCounterpart) {
  // First direction: from the plugin's facts to the table. This is the pass that compares values.
  for (const host::HostFact& fact : host::kHostFacts) {
    const SimCounterpart* c = CounterpartOf(fact.name);
    // A missing row is recorded as a failure without ending the test. The continue then keeps the
    // null pointer from being read below and lets the remaining facts be checked in the same run.
    if (c == nullptr) {
      ADD_FAILURE() << fact.name << " has no counterpart in the simulated game's description (sim/addresses.h): "
                    << "add one there and a line to kSimCounterparts";
      continue;
    }
    EXPECT_EQ(fact.value, c->simValue) << fact.name << " = 0x" << std::hex << fact.value << " but " << c->sim << " = 0x"
                                       << c->simValue;
  }
  // Second direction: from the table back to the facts. Only the names are looked up, because the
  // values of names found on both sides were compared in the first pass. Without this loop, a row
  // whose fact had been removed or renamed would go unreported here.
  for (const SimCounterpart& c : kSimCounterparts) {
    const bool listed =
        std::any_of(std::begin(host::kHostFacts), std::end(host::kHostFacts),
                    [&](const host::HostFact& fact) { return std::string_view(fact.name) == c.plugin; });
    EXPECT_TRUE(listed) << c.plugin << " (counterpart " << c.sim << ") is not in the plugin's list host::kHostFacts";
  }
}

// Only the host namespace is opened. Both sides have types with the same names, such as RaceForm
// and KeywordHolder, so the simulated ones keep the s:: prefix; opening both would make those
// names ambiguous. One plugin type may also be checked against two simulated ones: the race of
// ConditionSubject is compared with s::ConditionSubject, its formType with s::ReferenceHead.
TEST(DescriptionsAgree, EveryOffsetThePluginReadsOrWrites) {
  using namespace host;
  namespace s = sim;
  // The braced list makes a temporary array that lives until the loop ends, so holding each
  // element by reference is sound.
  for (const Counterparts& c : {
           // Each row compares where a field starts, not its type or its length. ModelRecord
           // therefore has a sizeof row as well, since equal member offsets would not reveal a
           // difference in what follows the last field compared. Fields are paired by the row and
           // not by name, as with subObjectFirst and word1C. Nothing counts these rows, so a field
           // newly used by the plugin needs a row added by hand.
           RMF_COUNTERPARTS(offsetof(Form, flags), offsetof(s::FormHead, flags)),
           RMF_COUNTERPARTS(offsetof(Form, formId), offsetof(s::FormHead, formId)),
           RMF_COUNTERPARTS(offsetof(HostArray<Form>, capacity), offsetof(s::HostArray, capacity)),
           RMF_COUNTERPARTS(offsetof(HostArray<Form>, count), offsetof(s::HostArray, count)),
           RMF_COUNTERPARTS(offsetof(KeywordHolder, keywords), offsetof(s::KeywordHolder, keywords)),
           RMF_COUNTERPARTS(offsetof(KeywordHolder, count), offsetof(s::KeywordHolder, count)),
           RMF_COUNTERPARTS(offsetof(RaceForm, spellList), offsetof(s::RaceForm, spellList)),
           RMF_COUNTERPARTS(offsetof(RaceForm, skin), offsetof(s::RaceForm, skin)),
           RMF_COUNTERPARTS(offsetof(RaceForm, bodySlots), offsetof(s::RaceForm, bodySlots)),
           RMF_COUNTERPARTS(offsetof(RaceForm, copiedBytes), offsetof(s::RaceForm, bytes80)),
           RMF_COUNTERPARTS(offsetof(RaceForm, copiedWordsA4), offsetof(s::RaceForm, wordA4)),
           RMF_COUNTERPARTS(offsetof(RaceForm, copiedWordsD4), offsetof(s::RaceForm, wordD4)),
           RMF_COUNTERPARTS(offsetof(ListSecondArray, formIds), offsetof(s::ListSecondArray, formIds)),
           RMF_COUNTERPARTS(offsetof(ListSecondArray, count), offsetof(s::ListSecondArray, count)),
           RMF_COUNTERPARTS(offsetof(ListForm, entries), offsetof(s::ListForm, entries)),
           RMF_COUNTERPARTS(offsetof(ListForm, second), offsetof(s::ListForm, second)),
           RMF_COUNTERPARTS(offsetof(ModelRecord, extra), offsetof(s::ModelRecord, word14)),
           RMF_COUNTERPARTS(sizeof(ModelRecord), sizeof(s::ModelRecord)),
           RMF_COUNTERPARTS(offsetof(ArmorAddonForm, primaryRace), offsetof(s::ArmorAddonForm, primaryRace)),
           RMF_COUNTERPARTS(offsetof(ArmorAddonForm, subObjectFirst), offsetof(s::ArmorAddonForm, word1C)),
           RMF_COUNTERPARTS(offsetof(ArmorAddonForm, word20), offsetof(s::ArmorAddonForm, word20)),
           RMF_COUNTERPARTS(offsetof(ArmorAddonForm, word24), offsetof(s::ArmorAddonForm, word24)),
           RMF_COUNTERPARTS(offsetof(ArmorAddonForm, byte28), offsetof(s::ArmorAddonForm, byte28)),
           RMF_COUNTERPARTS(offsetof(ArmorAddonForm, byte29), offsetof(s::ArmorAddonForm, byte29)),
           RMF_COUNTERPARTS(offsetof(ArmorAddonForm, pairedModel), offsetof(s::ArmorAddonForm, pairedModel)),
           RMF_COUNTERPARTS(offsetof(ArmorAddonForm, models), offsetof(s::ArmorAddonForm, models)),
           RMF_COUNTERPARTS(offsetof(ArmorAddonForm, wordA4), offsetof(s::ArmorAddonForm, wordA4)),
           RMF_COUNTERPARTS(offsetof(ArmorAddonForm, additionalRaces), offsetof(s::ArmorAddonForm, additionalRaces)),
           RMF_COUNTERPARTS(offsetof(ArmorAddonForm, wordC0), offsetof(s::ArmorAddonForm, wordC0)),
           RMF_COUNTERPARTS(offsetof(ArmorForm, addons), offsetof(s::ArmorForm, addons)),
           RMF_COUNTERPARTS(offsetof(ListReferrerForm, kind), offsetof(s::ListReferrerForm, kind)),
           RMF_COUNTERPARTS(offsetof(ListReferrerForm, references), offsetof(s::ListReferrerForm, references)),
           RMF_COUNTERPARTS(offsetof(ListReferrerForm, listReference), offsetof(s::ListReferrerForm, list)),
           RMF_COUNTERPARTS(offsetof(ModRecord, fileName), offsetof(s::ModRecord, fileName)),
           RMF_COUNTERPARTS(offsetof(ModRecord, description), offsetof(s::ModRecord, description)),
           RMF_COUNTERPARTS(offsetof(ModListNode, next), offsetof(s::ModNode, next)),
           RMF_COUNTERPARTS(offsetof(DataHandler, forms), offsetof(s::DataHandler, forms)),
           RMF_COUNTERPARTS(offsetof(DataHandler, armors), offsetof(s::DataHandler, armors)),
           RMF_COUNTERPARTS(offsetof(DataHandler, firstModNode), offsetof(s::DataHandler, firstMod)),
           RMF_COUNTERPARTS(offsetof(DataHandler, loadedModCount), offsetof(s::DataHandler, modCount)),
           RMF_COUNTERPARTS(offsetof(DataHandler, loadedMods), offsetof(s::DataHandler, mods)),
           RMF_COUNTERPARTS(offsetof(Setting, value), offsetof(s::Setting, value)),
           RMF_COUNTERPARTS(offsetof(MenuOpenCloseEvent, opening), offsetof(s::MenuOpenCloseEvent, opening)),
           RMF_COUNTERPARTS(offsetof(MenuManager, menuEventSource), offsetof(s::MenuManager, eventSource)),
           RMF_COUNTERPARTS(offsetof(ConditionSubject, race), offsetof(s::ConditionSubject, race)),
           RMF_COUNTERPARTS(offsetof(ConditionSubject, formType), offsetof(s::ReferenceHead, formType)),
           RMF_COUNTERPARTS(offsetof(SkseInterface, queryInterface), offsetof(s::InterfaceRecord, queryInterface)),
           RMF_COUNTERPARTS(offsetof(SkseInterface, getPluginHandle), offsetof(s::InterfaceRecord, getPluginHandle)),
           RMF_COUNTERPARTS(offsetof(MessagingInterface, version), offsetof(s::MessagingInterface, version)),
           RMF_COUNTERPARTS(offsetof(MessagingInterface, registerListener),
                            offsetof(s::MessagingInterface, registerListener)),
           RMF_COUNTERPARTS(offsetof(ExtenderMessage, sender), offsetof(s::Message, sender)),
       })
    ExpectSame(c);
}

}  // namespace
}  // namespace rmf::test
