// The plugin DLL as the script extender and the game meet it: a fresh copy per test.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <thread>

#include "runtime/sync_thread.h"
#include "tests/wine/plugin_state.h"

namespace rmf::test {
namespace {

// The background thread's timing.
constexpr DWORD kPollMs = static_cast<DWORD>(kPollInterval.count());
constexpr DWORD kSettleMs = static_cast<DWORD>(kSettleTime.count());
// The thread takes its starting total as soon as it starts; half a poll is ample.
constexpr DWORD kThreadStartMs = kPollMs / 2;
// A pass ends at most a poll and the settle time after the last change, plus its own run time; the
// deadline doubles that for a busy machine (waits end as soon as the pass is seen).
constexpr DWORD kPassDeadlineMs = 2 * (kPollMs + kSettleMs);

// Polls until `done` holds; false when the deadline passed first.
template <class Done>
bool WaitUntil(Done done, DWORD deadlineMs) {
  const ULONGLONG deadline = GetTickCount64() + deadlineMs;
  while (!done()) {
    if (GetTickCount64() >= deadline) return false;
    Sleep(kPollMs / 20);
  }
  return true;
}

// The pass redirects after it merges: once a referrer points at its merged list, the pass is over.
bool Redirected(sim::ListReferrerForm* referrer, const sim::ListForm* merged) {
  return std::atomic_ref<sim::ListForm*>(referrer->list).load() == merged;
}

class EntryTest : public GameTest {
 protected:
  sim::PluginModule Load() {
    std::string error;
    auto plugin = sim::LoadPluginCopy(sim::DefaultPluginPath(), &error);
    if (!plugin) ADD_FAILURE() << error;
    return plugin.value_or(sim::PluginModule{});
  }
};

using GetIsRaceFn = bool(__cdecl*)(void*, void*, std::uint32_t, double*);

TEST_F(EntryTest, QueryFillsTheRecordAndAcceptsOnlyTheGameAtItsRuntime) {
  const sim::PluginModule plugin = Load();
  struct Case {
    std::uint32_t runtime;
    std::uint32_t editor;
    bool accepted;
  };
  for (const Case& c : {Case{0x09200000, 0, true}, Case{0x09200000, 1, false}, Case{0x09200001, 0, false},
                        Case{0x01050300, 0, false}}) {
    const sim::QueryOutcome outcome = sim::QueryPlugin(plugin, c.runtime, c.editor);
    EXPECT_EQ(outcome.accepted, c.accepted) << std::hex << c.runtime << " editor " << c.editor;
    EXPECT_EQ(outcome.infoVersion, 1u);
    EXPECT_EQ(outcome.pluginVersion, 7u);
    EXPECT_EQ(outcome.name.value_or(""), "RaceMeshForge");
    EXPECT_EQ(outcome.callStatus, 0u);
  }
}

// In a process that is not the game those fixed addresses may hold nothing: the library must load
// and decline without reading them.
TEST_F(EntryTest, LoadingAndDecliningReadNoGameCell) {
  const std::uintptr_t page = sim::addr::kListFactoryCell & ~std::uintptr_t{0xFFF};
  ASSERT_EQ(sim::addr::kAddonFactoryCell & ~std::uintptr_t{0xFFF}, page);
  DWORD old = 0;
  ASSERT_TRUE(VirtualProtect(reinterpret_cast<void*>(page), 0x1000, PAGE_NOACCESS, &old));
  const sim::PluginModule plugin = Load();
  const sim::QueryOutcome outcome = sim::QueryPlugin(plugin, 0x01050300, 0);
  DWORD ignored = 0;
  VirtualProtect(reinterpret_cast<void*>(page), 0x1000, old, &ignored);
  EXPECT_NE(plugin.module, nullptr);
  EXPECT_FALSE(outcome.accepted);
  EXPECT_EQ(outcome.callStatus, 0u);
}

TEST_F(EntryTest, LoadRegistersTheSinkAndPatchesGetIsRaceLeavingProtections) {
  const std::uint32_t before0 = sim::ProtectionOfRange(sim::addr::kGetIsRace, 4);
  const std::uint32_t before1 = sim::ProtectionOfRange(sim::addr::kGetIsRace + 1, 4);
  const sim::PluginModule plugin = Load();
  const sim::LoadOutcome outcome = sim::LoadPlugin(plugin);
  EXPECT_TRUE(outcome.accepted);
  EXPECT_EQ(outcome.callStatus, 0u);
  sim::StartGame();
  const std::vector<void*> sinks = sim::RegisteredSinks();
  ASSERT_EQ(sinks.size(), 1u);
  EXPECT_TRUE(sim::AddressInModule(plugin, reinterpret_cast<std::uintptr_t>(sinks[0])));
  EXPECT_EQ(sim::ReadCode(sim::addr::kGetIsRace)[0], 0xE9);
  const auto target = sim::JumpTarget(sim::addr::kGetIsRace);
  ASSERT_TRUE(target.has_value());
  EXPECT_TRUE(sim::AddressInModule(plugin, *target));
  EXPECT_EQ(sim::ProtectionOfRange(sim::addr::kGetIsRace, 4), before0);
  EXPECT_EQ(sim::ProtectionOfRange(sim::addr::kGetIsRace + 1, 4), before1);
}

// The script extender loads plugins before the game has made its menu manager, and when the game
// fills its cells is not known: in every order the sink is registered exactly once (at Load when
// the manager is there, else on the extender's first message that finds it), the setup runs once
// at the first opening of the main menu, and GetIsRace is patched from Load on. Where neither path
// can work, nothing is registered and nothing breaks.
TEST_F(EntryTest, TheSinkIsRegisteredOnceWhicheverOrderTheGameStartsIn) {
  using sim::CellsFilled;
  struct Case {
    CellsFilled when;
    bool messaging;
    std::size_t sinksAtLoad, listeners, sinksAfterStart;
  };
  for (const Case& c :
       {Case{CellsFilled::BeforePluginLoads, true, 1, 0, 1}, Case{CellsFilled::BeforePluginLoads, false, 1, 0, 1},
        Case{CellsFilled::AfterPluginLoad, true, 0, 1, 1}, Case{CellsFilled::AfterPluginLoad, false, 0, 0, 0},
        Case{CellsFilled::Never, true, 0, 1, 0}}) {
    SCOPED_TRACE(std::string("cells ") + sim::CellsFilledName(c.when) +
                 (c.messaging ? ", messaging" : ", no messaging"));
    const ScopedCellsFilled order(c.when);
    const ScopedMessagingOffered messaging(c.messaging);
    sim::Reset();
    BuildFamily();
    const sim::PluginModule plugin = Load();
    EXPECT_TRUE(sim::QueryPlugin(plugin).accepted);
    EXPECT_TRUE(sim::LoadPlugin(plugin).accepted);
    const auto patched = sim::JumpTarget(sim::addr::kGetIsRace);
    EXPECT_TRUE(patched && sim::AddressInModule(plugin, *patched)) << "GetIsRace is patched in Load";
    EXPECT_EQ(sim::RegisteredSinks().size(), c.sinksAtLoad);
    EXPECT_EQ(sim::Listeners().size(), c.listeners);

    sim::StartGame();
    const std::vector<void*> sinks = sim::RegisteredSinks();
    EXPECT_EQ(sinks.size(), c.sinksAfterStart);
    for (void* sink : sinks) EXPECT_TRUE(sim::AddressInModule(plugin, reinterpret_cast<std::uintptr_t>(sink)));
    for (const sim::SentMessage& message : sim::SentMessages())
      EXPECT_EQ(message.callStatus, 0u) << sim::MessageName(message.type);
    for (int i = 0; i < 2; ++i)
      for (const sim::SinkCall& call : sim::SendMenuEvent("Main Menu", true)) EXPECT_EQ(call.result, 0u);
    EXPECT_EQ(sim::CreatedForms().size(), c.sinksAfterStart == 0 ? 0u : 14u) << "the setup ran once, or never";
    EXPECT_EQ(sim::Diagnostics(), std::vector<std::string>{});
  }
}

TEST_F(EntryTest, OnlyTheFirstOpeningOfTheWatchedMenuStartsTheSetup) {
  BuildFamily();
  const sim::PluginModule plugin = Load();
  sim::QueryPlugin(plugin);
  sim::LoadPlugin(plugin);
  auto send = [](const char* menu, bool opening) {
    for (const sim::SinkCall& call : sim::SendMenuEvent(menu, opening)) {
      EXPECT_EQ(call.result, 0u);
      EXPECT_EQ(call.callStatus, 0u);
    }
  };
  send("Main Menu", false);
  send("Inventory Menu", true);
  EXPECT_TRUE(sim::CreatedForms().empty());
  send("Main Menu", true);
  EXPECT_EQ(sim::CreatedForms().size(), 14u) << "the setup made the merged lists";
  send("Main Menu", false);
  send("Main Menu", true);
  EXPECT_EQ(sim::CreatedForms().size(), 14u);
}

TEST_F(EntryTest, StartsEvenWhenTheCompanionsAreMissing) {
  const sim::PluginModule plugin = Load();
  sim::LoadPlugin(plugin);
  for (int i = 0; i < 2; ++i)
    for (const sim::SinkCall& call : sim::SendMenuEvent("Main Menu", true)) EXPECT_EQ(call.result, 0u);
  EXPECT_TRUE(sim::CreatedForms().empty());
}

TEST_F(EntryTest, GetIsRaceAnswersByRaceIdentityAndReportsWhenAsked) {
  sim::RaceForm* nord = sim::CreateRace(0x13746);
  sim::RaceForm* elf = sim::CreateRace(0x13743);
  const sim::PluginModule plugin = Load();
  sim::LoadPlugin(plugin);
  sim::SetConsolePresent(true);

  struct Case {
    sim::RaceForm* subject;
    bool report;
    sim::EvaluationThread thread;
    double result;
  };
  for (const Case& c :
       {Case{nord, false, sim::EvaluationThread::Main, 1.0}, Case{elf, false, sim::EvaluationThread::Main, 0.0},
        Case{nord, true, sim::EvaluationThread::Main, 1.0}, Case{elf, true, sim::EvaluationThread::New, 0.0}}) {
    sim::ClearConsoleLines();
    const sim::GetIsRaceOutcome outcome = sim::EvaluateGetIsRace(c.subject, nord, c.report, c.thread);
    EXPECT_FALSE(outcome.ranOriginal);
    EXPECT_TRUE(outcome.returned);
    EXPECT_EQ(outcome.callStatus, 0u) << "the override keeps the game's calling form";
    EXPECT_EQ(outcome.result, c.result);
    const std::vector<std::string> expected =
        c.report ? std::vector<std::string>{c.result == 1.0 ? "GetIsRace >> 1.00" : "GetIsRace >> 0.00"}
                 : std::vector<std::string>{};
    EXPECT_EQ(sim::ConsoleLines(), expected);
  }

  // No console: nothing printed, nothing broken.
  sim::SetConsolePresent(false);
  const sim::GetIsRaceOutcome quiet = sim::EvaluateGetIsRace(nord, nord, true);
  EXPECT_EQ(quiet.result, 1.0);
  EXPECT_TRUE(quiet.returned);

  // A subject the game left null gives 0.0 instead of a read through null.
  double result = -1.0;
  const bool returned = reinterpret_cast<GetIsRaceFn>(sim::addr::kGetIsRace)(nullptr, nord, 0, &result);
  EXPECT_TRUE(returned);
  EXPECT_EQ(result, 0.0);

  // A subject that is no actor holds no race: 0.0, with only its form type read (a plain
  // reference ends long before an actor's race, and its page heap block faults right after).
  // The actor-sized one first: a plugin that reads the race anyway fails on it by name before the
  // plain reference's fault ends the run.
  for (sim::ConditionSubject* other : {sim::CreateConditionSubject(nord, sim::addr::kPlainReferenceFormType),
                                       reinterpret_cast<sim::ConditionSubject*>(sim::CreatePlainReference())}) {
    const sim::GetIsRaceOutcome outcome = sim::EvaluateGetIsRaceOn(other, nord, false);
    EXPECT_TRUE(outcome.returned);
    EXPECT_EQ(outcome.result, 0.0) << "form type " << int{other->ref.formType};
    EXPECT_EQ(outcome.callStatus, 0u);
  }
}

// A game that has not set its data handler yet: the setup finds no companion and stops, nothing is
// read through the empty cell.
TEST_F(EntryTest, AnEmptyDataHandlerCellStopsTheSetupQuietly) {
  BuildFamily();
  const sim::PluginModule plugin = Load();
  sim::QueryPlugin(plugin);
  sim::LoadPlugin(plugin);
  *reinterpret_cast<void**>(sim::addr::kDataHandlerCell) = nullptr;
  for (const sim::SinkCall& call : sim::SendMenuEvent("Main Menu", true)) {
    EXPECT_EQ(call.result, 0u);
    EXPECT_EQ(call.callStatus, 0u);
  }
  EXPECT_TRUE(sim::CreatedForms().empty());
  EXPECT_EQ(sim::Diagnostics(), std::vector<std::string>{});
}

// Game threads evaluate GetIsRace while the setup runs on the event thread and while a pass runs on
// the plugin's thread: every answer is right and every call keeps the calling form.
TEST_F(EntryTest, GetIsRaceAnswersWhileTheSetupAndAPassRun) {
  const Family f = BuildFamily();
  for (std::uint32_t i = 0; i < 200; ++i)
    sim::ListAppend(f.raceLists[i % 14], sim::CreateGenericForm(FormId(0, 0x100 + i)));
  sim::ListReferrerForm* referrer = sim::CreateListReferrerForm(FormId(0, 0xC01), 3, f.addonLists[0]);
  const sim::PluginModule plugin = Load();
  sim::LoadPlugin(plugin);
  std::atomic<bool> stop{false};
  std::atomic<int> evaluations{0}, wrong{0};
  std::thread evaluator([&] {
    while (!stop) {
      const bool same = evaluations % 2 == 0;
      const sim::GetIsRaceOutcome outcome =
          sim::EvaluateGetIsRace(f.baseRaces[0], same ? f.baseRaces[0] : f.baseRaces[1], false);
      if (outcome.result != (same ? 1.0 : 0.0) || !outcome.returned || outcome.callStatus != 0) ++wrong;
      ++evaluations;
      Sleep(1);  // each evaluation makes a subject: a page-heap object for the rest of the game
    }
  });
  while (evaluations == 0) Sleep(1);
  sim::SendMenuEvent("Main Menu", true);
  ASSERT_EQ(sim::CreatedForms().size(), 14u);
  auto* merged = static_cast<sim::ListForm*>(sim::CreatedForms()[0].form);
  Sleep(kThreadStartMs);
  sim::ListAppend(f.watched, sim::CreateGenericForm(FormId(0, 0xB)));
  const bool passed = WaitUntil([&] { return Redirected(referrer, merged); }, kPassDeadlineMs);
  stop = true;
  evaluator.join();
  EXPECT_TRUE(passed);
  EXPECT_GT(evaluations.load(), 0);
  EXPECT_EQ(wrong.load(), 0);
}

// The background pass in the plugin's own thread, with real time: a change undone before the next
// poll goes unnoticed, changes closer than the settle time put the pass off, a settled one merges
// and redirects.
TEST_F(EntryTest, TheListPassRunsOnlyAfterASettledChange) {
  const Family f = BuildFamily();
  void* entry = sim::CreateGenericForm(FormId(0, 0xA));
  sim::ListAppend(f.raceLists[0], entry);
  sim::ListSetSecondArray(f.raceLists[1], std::vector<void*>{entry});  // looked up on the plugin's thread
  sim::ListReferrerForm* referrer = sim::CreateListReferrerForm(FormId(0, 0xC01), 3, f.addonLists[0]);
  const sim::PluginModule plugin = Load();
  sim::LoadPlugin(plugin);
  sim::SendMenuEvent("Main Menu", true);
  ASSERT_EQ(sim::CreatedForms().size(), 14u);
  auto* merged = static_cast<sim::ListForm*>(sim::CreatedForms()[0].form);
  Sleep(kThreadStartMs);

  void* change = sim::CreateGenericForm(FormId(0, 0xB));
  sim::ListAppend(f.watched, change);
  sim::ListRemove(f.watched, change);
  Sleep(kSettleMs - kPollMs / 2);
  EXPECT_EQ(merged->entries.count, 0u) << "an undone change is not seen";

  sim::ListAppend(f.watched, change);
  Sleep(kSettleMs - kPollMs);
  sim::ListSetSecondArray(f.watched, std::vector<void*>{entry});
  Sleep(kSettleMs - kPollMs / 2);
  EXPECT_EQ(merged->entries.count, 0u) << "still settling";
  EXPECT_EQ(referrer->list, f.addonLists[0]);
  ASSERT_TRUE(WaitUntil([&] { return Redirected(referrer, merged); }, kPassDeadlineMs));
  EXPECT_EQ(Entries(merged->entries), std::vector<void*>{entry});
  // The script-added entry was looked up on the plugin's thread: noted, not a fault.
  EXPECT_GT(sim::NoteCount(), 0u);
  EXPECT_EQ(sim::Diagnostics(), std::vector<std::string>{});
}

// The pass on the plugin's own thread with the game's publication checker on: every store the
// thread makes to the merged lists leaves them readable for the game's threads. The first list
// grows its array twice.
TEST_F(EntryTest, TheBackgroundPassPublishesEachMergedEntryInOrder) {
  const Family f = BuildFamily();
  std::vector<void*> raceEntries, addonEntries;
  for (std::uint32_t i = 0; i < 20; ++i) {
    void* form = sim::CreateGenericForm(FormId(0, 0x100 + i));
    (i % 2 != 0 ? addonEntries : raceEntries).push_back(form);
    sim::ListAppend(i % 2 != 0 ? f.addonLists[0] : f.raceLists[0], form);
  }
  void* other = sim::CreateGenericForm(FormId(0, 0x200));
  sim::ListAppend(f.addonLists[13], other);
  sim::ListReferrerForm* referrer = sim::CreateListReferrerForm(FormId(0, 0xC01), 3, f.addonLists[0]);
  const sim::PluginModule plugin = Load();
  sim::LoadPlugin(plugin);
  sim::StartPublicationChecker();  // before the setup makes the merged lists
  sim::SendMenuEvent("Main Menu", true);
  ASSERT_EQ(sim::CreatedForms().size(), 14u);
  auto* first = static_cast<sim::ListForm*>(sim::CreatedForms()[0].form);
  auto* last = static_cast<sim::ListForm*>(sim::CreatedForms()[13].form);
  Sleep(kThreadStartMs);

  sim::ListAppend(f.watched, sim::CreateGenericForm(FormId(0, 0xB)));
  ASSERT_TRUE(WaitUntil([&] { return Redirected(referrer, first); }, kPassDeadlineMs));
  EXPECT_GE(sim::PublicationStoresObserved(), 2 * (raceEntries.size() + addonEntries.size() + 1));
  sim::StopPublicationChecker();
  EXPECT_EQ(sim::Diagnostics(), std::vector<std::string>{});
  std::vector<void*> expected = raceEntries;
  expected.insert(expected.end(), addonEntries.begin(), addonEntries.end());
  EXPECT_EQ(Entries(first->entries), expected);
  EXPECT_EQ(Entries(last->entries), std::vector<void*>{other});
}

}  // namespace
}  // namespace rmf::test
