// The order in which appends to the arrays game threads read publish, as the game's publication
// checker sees it: a stand-in append with one statement out of place per case must be caught, and
// the plugin's own appends must pass.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "host/host_array.h"
#include "setup/run_setup.h"
#include "setup/setup_tables.h"
#include "tests/wine/plugin_state.h"

namespace rmf::test {
namespace {

// The plugin's append taken apart into its statements, so that a case can put one out of place.
struct StandInAppend {
  sim::HostArray& array;
  void* value;
  std::uint32_t count = 0;
  void** grown = nullptr;  // set only when the array is full
  void** old = nullptr;
  std::uint32_t grownCapacity = 0;
};
using Statement = void (*)(StandInAppend&);

template <class T>
void Publish(T& word, T value) {
  std::atomic_ref<T>(word).store(value);
}

void Allocate(StandInAppend& a) {
  a.count = a.array.count;
  if (a.count < a.array.capacity) return;
  a.old = a.array.slots;
  a.grownCapacity = a.array.capacity < 4 ? 8 : a.array.capacity * 2;
  a.grown = static_cast<void**>(host::HeapAllocate(a.grownCapacity * sizeof(void*)));
}
void CopyOldSlots(StandInAppend& a) {
  if (a.grown != nullptr && a.count != 0) std::memcpy(a.grown, a.old, a.count * sizeof(void*));
}
void PublishPointer(StandInAppend& a) {
  if (a.grown != nullptr) Publish(a.array.slots, a.grown);
}
void PublishCapacity(StandInAppend& a) {
  if (a.grown != nullptr) Publish(a.array.capacity, a.grownCapacity);
}
void FreeOldBlock(StandInAppend& a) {
  if (a.grown != nullptr && a.old != nullptr) host::HeapFree(a.old);
}
void WriteSlot(StandInAppend& a) { Publish(a.array.slots[a.count], a.value); }
void RaiseCount(StandInAppend& a) { Publish(a.array.count, a.count + 1); }

// The arrays the checker watches: a merged list's, whose outgrown blocks must be kept, and a game
// array the setup appends to (an armor's addons, made with three), whose old block may go once
// the array names the new one.
enum class Watched { kMergedList, kArmorAddons };

class PublicationTest : public PluginTest {
 protected:
  // Appends 20 forms (three blocks) to the array, made with the checker on; returns what the
  // checker reported and clears it.
  template <class Append>
  std::vector<std::string> AppendWatched(Watched watched, Append append) {
    BuildFamily();
    sim::StartPublicationChecker();
    sim::HostArray* array = nullptr;
    std::vector<void*> forms;
    if (watched == Watched::kMergedList) {
      RunSetup();
      array = &reinterpret_cast<sim::ListForm*>(g_mergedLists.at(0))->entries;
    } else {
      sim::ArmorForm* armor = sim::CreateArmor(FormId(0, 0x700));
      for (std::uint32_t i = 0; i < 3; ++i) {
        forms.push_back(sim::CreateAddon(FormId(0, 0x800 + i), {}));
        sim::ArmorAttachAddon(armor, static_cast<sim::ArmorAddonForm*>(forms.back()));
      }
      array = &armor->addons;
    }
    const std::size_t storesBefore = sim::PublicationStoresObserved();
    for (std::uint32_t i = 0; i < 20; ++i) {
      forms.push_back(sim::CreateGenericForm(FormId(0, 0x1000 + i)));
      append(*array, forms.back());
    }
    EXPECT_GE(sim::PublicationStoresObserved() - storesBefore, 40u) << "each slot and count store seen";
    sim::StopPublicationChecker();
    EXPECT_EQ(Entries(*array), forms) << "every order ends in the same array";
    std::vector<std::string> reported = sim::Diagnostics();
    sim::ClearDiagnostics();
    return reported;
  }
};

bool AnyContains(const std::vector<std::string>& texts, const std::string& part) {
  for (const std::string& text : texts)
    if (text.find(part) != std::string::npos) return true;
  return false;
}

TEST_F(PublicationTest, EachStatementOutOfPlaceIsCaught) {
  struct Case {
    const char* name;
    Watched watched;
    std::vector<Statement> statements;
    const char* reported;  // part of the diagnostic, empty when none is due
  };
  const Watched list = Watched::kMergedList, armor = Watched::kArmorAddons;
  const Case cases[] = {
      {"in order", list, {Allocate, CopyOldSlots, PublishPointer, PublishCapacity, WriteSlot, RaiseCount}, ""},
      {"count raised before the slot is written",
       list,
       {Allocate, CopyOldSlots, PublishPointer, PublishCapacity, RaiseCount, WriteSlot},
       "below the count 1, holds unknown"},
      {"block published before the old slots are copied",
       list,
       {Allocate, PublishPointer, CopyOldSlots, PublishCapacity, WriteSlot, RaiseCount},
       "where the block it replaces held"},
      {"capacity published before the pointer",
       list,
       {Allocate, CopyOldSlots, PublishCapacity, PublishPointer, WriteSlot, RaiseCount},
       "capacity 8 of new list #1 exceeds"},
      {"old block freed right after publishing",
       list,
       {Allocate, CopyOldSlots, PublishPointer, PublishCapacity, FreeOldBlock, WriteSlot, RaiseCount},
       "freed while game threads may read it"},
      {"armor: in order, the old block freed last",
       armor,
       {Allocate, CopyOldSlots, PublishPointer, PublishCapacity, FreeOldBlock, WriteSlot, RaiseCount},
       ""},
      {"armor: count raised before the slot is written",
       armor,
       {Allocate, CopyOldSlots, PublishPointer, PublishCapacity, FreeOldBlock, RaiseCount, WriteSlot},
       "below the count 4, holds unknown"},
      {"armor: block published before the old slots are copied",
       armor,
       {Allocate, PublishPointer, CopyOldSlots, PublishCapacity, FreeOldBlock, WriteSlot, RaiseCount},
       "where the block it replaces held"},
      {"armor: capacity published before the pointer",
       armor,
       {Allocate, CopyOldSlots, PublishCapacity, PublishPointer, FreeOldBlock, WriteSlot, RaiseCount},
       "exceeds the 4 slots"},
      {"armor: old block freed before the new one is published",
       armor,
       {Allocate, CopyOldSlots, FreeOldBlock, PublishPointer, PublishCapacity, WriteSlot, RaiseCount},
       "still names it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::Reset();
    ResetPluginState();
    const std::vector<std::string> reported = AppendWatched(c.watched, [&](sim::HostArray& array, void* value) {
      StandInAppend append{array, value};
      for (Statement statement : c.statements) statement(append);
    });
    if (*c.reported == '\0') {
      EXPECT_EQ(reported, std::vector<std::string>{});
    } else {
      EXPECT_TRUE(AnyContains(reported, c.reported)) << ::testing::PrintToString(reported);
    }
  }
}

TEST_F(PublicationTest, ThePluginsAppendsPublishInOrder) {
  EXPECT_EQ(AppendWatched(Watched::kMergedList,
                          [](sim::HostArray& array, void* value) {
                            ASSERT_TRUE(AppendToSharedHostArray(*Host<host::HostArray<void>>(&array), value));
                          }),
            std::vector<std::string>{});
  // The setup's append, growing by one slot and by room for several.
  for (const std::uint64_t room : {1u, 6u}) {
    SCOPED_TRACE(room);
    sim::Reset();
    ResetPluginState();
    EXPECT_EQ(AppendWatched(Watched::kArmorAddons,
                            [&](sim::HostArray& array, void* value) {
                              ASSERT_TRUE(AppendToHostArray(*Host<host::HostArray<void>>(&array), value, room));
                            }),
              std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace rmf::test
