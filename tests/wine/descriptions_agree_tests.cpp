// The plugin's description of the game (plugin/host/host.h) and the simulated game's (sim/addresses.h,
// sim/layouts.h) are written apart on purpose, so that a mistake in one shows against the other.
// This compares them by name: a change made on one side only fails here, naming both.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#include "plugin/host/host.h"
#include "sim/addresses.h"
#include "sim/layouts.h"

namespace rmf::testing {
namespace {

// Holds both sides of one comparison: the expressions as text, for the message, and their values.
// The text comes from string literals, so the pointers stay valid for the whole run. The unnamed
// namespace keeps the type local to this source, and other test sources may use the same name for
// their own.
struct Counterparts {
  const char* plugin;
  std::uintptr_t pluginValue;
  const char* sim;
  std::uintptr_t simValue;
};

// Each argument is used twice, once as text through # and once as a value. The text is taken
// before macro expansion, so a failure names the expression just as the row spells it, for example
// offsetof(ListForm, second). The casts bring offsets, sizes and addresses to the one type the
// struct holds, and make the conversion explicit where braces would refuse a narrowing one.
#define RMF_COUNTERPARTS(pluginName, simName)                                                                \
  Counterparts {                                                                                             \
#pluginName, static_cast < std::uintptr_t>(pluginName), #simName, static_cast < std::uintptr_t>(simName) \
  }

// A mismatch is recorded and the caller's loop goes on, so one run reports every pair that
// differs. The added text gives the numbers in hexadecimal, and the one std::hex holds for both:
// 4096 against 4112 reads "= 0x1000 but" and "= 0x1010".
void ExpectSame(const Counterparts& c) {
  EXPECT_EQ(c.pluginValue, c.simValue) << c.plugin << " = 0x" << std::hex << c.pluginValue << " but " << c.sim
                                       << " = 0x" << c.simValue;
}

// Compares the fixed numbers of the two descriptions: functions, cells, types, and at the end the
// runtime version and one offset that belongs to no struct here. The aliases keep the rows short
// and also appear in the messages, so a failure names fn::kHeapFree and addr::kHeapFree without
// their outer namespaces.
TEST(DescriptionsAgree, EveryAddressCellAndTypeThePluginUses) {
  namespace fn = host::fn;
  namespace cell = host::cell;
  namespace type = host::type;
  namespace addr = sim::addr;
  // The list becomes a temporary array that lasts as long as the loop, so the reference to each
  // element stays valid.
  for (const Counterparts& c : {
           // The row decides which constants belong together, since many names differ between the
           // sides: cell::kHeap goes with addr::kHeapObject, and type::kForm with
           // addr::kGenericFormType. The plugin's constant comes first, because the message prints
           // the first argument as the plugin's value and the second as the simulated game's.
           RMF_COUNTERPARTS(fn::kLookupFormById, addr::kLookupFormById),
           RMF_COUNTERPARTS(fn::kDynamicCast, addr::kDynamicCast),
           RMF_COUNTERPARTS(fn::kHeapAllocate, addr::kHeapAllocate),
           RMF_COUNTERPARTS(fn::kHeapFree, addr::kHeapFree),
           RMF_COUNTERPARTS(fn::kAddMenuEventSink, addr::kAddEventSink),
           RMF_COUNTERPARTS(fn::kMakeFixedString, addr::kFixedStringConstruct),
           RMF_COUNTERPARTS(fn::kSettingLookup, addr::kSettingLookup),
           RMF_COUNTERPARTS(fn::kConsolePrint, addr::kConsolePrint),
           RMF_COUNTERPARTS(fn::kGetIsRace, addr::kGetIsRace),
           RMF_COUNTERPARTS(cell::kMenuManager, addr::kMenuManagerCell),
           RMF_COUNTERPARTS(cell::kDataHandler, addr::kDataHandlerCell),
           RMF_COUNTERPARTS(cell::kListFormFactory, addr::kListFactoryCell),
           RMF_COUNTERPARTS(cell::kArmorAddonFactory, addr::kAddonFactoryCell),
           RMF_COUNTERPARTS(cell::kSettingsFirst, addr::kFirstSettingsCell),
           RMF_COUNTERPARTS(cell::kSettingsSecond, addr::kSecondSettingsCell),
           RMF_COUNTERPARTS(cell::kTlsIndex, addr::kThreadLocalIndexCell),
           RMF_COUNTERPARTS(cell::kConsole, addr::kConsoleCell),
           RMF_COUNTERPARTS(cell::kHeap, addr::kHeapObject),
           RMF_COUNTERPARTS(type::kForm, addr::kGenericFormType),
           RMF_COUNTERPARTS(type::kListForm, addr::kListFormType),
           RMF_COUNTERPARTS(type::kRaceForm, addr::kRaceFormType),
           RMF_COUNTERPARTS(type::kKeywordForm, addr::kKeywordFormType),
           RMF_COUNTERPARTS(type::kArmorAddonForm, addr::kArmorAddonFormType),
           RMF_COUNTERPARTS(type::kKeywordHolder, addr::kKeywordHolderType),
           RMF_COUNTERPARTS(host::kRuntimeVersion, addr::kRuntimeVersion),
           RMF_COUNTERPARTS(host::kThreadReportFlagOffset, addr::kReportFlagOffset),
       })
    ExpectSame(c);
}

// Compares struct layouts, where a field inserted or resized on one side moves the fields after
// it. Unprefixed types are the plugin's and s:: types the simulated game's; the prefix has to
// stay, since many types share a name on both sides. Others are paired under different names, as
// ListReferrerForm is with s::CollectedForm.
TEST(DescriptionsAgree, EveryOffsetThePluginReadsOrWrites) {
  using namespace host;
  namespace s = sim;
  // No row depends on another, so they may stand in any order; they are grouped by struct, which
  // makes a gap easier to see.
  for (const Counterparts& c : {
           // An offset shows only where a field begins. Two fields that start at the same place
           // but differ in width pass their own row, and the difference shows only if it moves a
           // later field that is also listed, or the size of ModelRecord, which has a row of its
           // own. When the plugin begins to use another field, add its row here, as no count of
           // the fields is kept.
           RMF_COUNTERPARTS(offsetof(Form, flags), offsetof(s::FormHead, flags)),
           RMF_COUNTERPARTS(offsetof(Form, formId), offsetof(s::FormHead, formId)),
           RMF_COUNTERPARTS(offsetof(HostArray<Form>, capacity), offsetof(s::HostArray, capacity)),
           RMF_COUNTERPARTS(offsetof(HostArray<Form>, count), offsetof(s::HostArray, count)),
           RMF_COUNTERPARTS(offsetof(KeywordHolder, keywords), offsetof(s::KeywordHolder, keywords)),
           RMF_COUNTERPARTS(offsetof(KeywordHolder, count), offsetof(s::KeywordHolder, count)),
           RMF_COUNTERPARTS(offsetof(RaceForm, component), offsetof(s::RaceForm, component)),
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
           RMF_COUNTERPARTS(offsetof(ArmorAddonForm, pairedModel), offsetof(s::ArmorAddonForm, pairedMale)),
           RMF_COUNTERPARTS(offsetof(ArmorAddonForm, models), offsetof(s::ArmorAddonForm, models)),
           RMF_COUNTERPARTS(offsetof(ArmorAddonForm, wordA4), offsetof(s::ArmorAddonForm, wordA4)),
           RMF_COUNTERPARTS(offsetof(ArmorAddonForm, additionalRaces), offsetof(s::ArmorAddonForm, additionalRaces)),
           RMF_COUNTERPARTS(offsetof(ArmorAddonForm, wordC0), offsetof(s::ArmorAddonForm, wordC0)),
           RMF_COUNTERPARTS(offsetof(ArmorForm, addons), offsetof(s::ArmorForm, addons)),
           RMF_COUNTERPARTS(offsetof(ListReferrerForm, kind), offsetof(s::CollectedForm, kind)),
           RMF_COUNTERPARTS(offsetof(ListReferrerForm, references), offsetof(s::CollectedForm, references)),
           RMF_COUNTERPARTS(offsetof(ListReferrerForm, listReference), offsetof(s::CollectedForm, list)),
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
       })
    ExpectSame(c);
}

}  // namespace
}  // namespace rmf::testing
