// The loader path, with a stand-in plugin: the entry points are found and called as the script
// extender calls them, each copy has its own globals, and the game sees the plugin's bindings.
#include <windows.h>

#include "tests/wine/game_test.h"

namespace rmf::test {
namespace {

using namespace rmf::sim;

// The stand-in registers its sink in Load without looking: its game fills the cells before that.
class FakePluginTest : public GameTest {
 protected:
  // As a member it is set when the fixture is constructed, before SetUp resets the game, and put
  // back only after TearDown.
  ScopedCellsFilled cellsBeforeLoad_{CellsFilled::BeforePluginLoads};

  // Uses EXPECT because a googletest ASSERT cannot return from a function with a value. After a
  // failed load the caller goes on with a default PluginModule.
  PluginModule LoadFresh() {
    std::string error;
    auto plugin = LoadPluginCopy(BesideExecutable("rmf_fake_plugin.dll"), &error);
    EXPECT_TRUE(plugin.has_value()) << error;
    return plugin.value_or(PluginModule{});
  }
};

TEST_F(FakePluginTest, QueryIsCalledWithTheExtendersRecords) {
  PluginModule plugin = LoadFresh();
  struct Case {
    std::uint32_t runtime, editor;
    bool accepted;
  };
  // The first case is accepted; the others change one input each, the editor value or the runtime.
  // Name and versions are expected on refusal too, so the plugin must fill its info record either
  // way.
  for (const Case& c :
       {Case{addr::kRuntimeVersion, 0, true}, Case{addr::kRuntimeVersion, 1, false}, Case{0x09200001, 0, false}}) {
    const QueryOutcome outcome = QueryPlugin(plugin, c.runtime, c.editor);
    EXPECT_EQ(outcome.accepted, c.accepted);
    EXPECT_EQ(outcome.infoVersion, 1u);
    EXPECT_EQ(outcome.pluginVersion, 7u);
    EXPECT_EQ(outcome.name, "FakePlugin");
    EXPECT_EQ(outcome.callStatus, 0u);
  }
}

TEST_F(FakePluginTest, LoadRegistersTheSinkAndPatchesGetIsRaceIntoThePlugin) {
  PluginModule plugin = LoadFresh();
  const LoadOutcome load = LoadPlugin(plugin);
  EXPECT_TRUE(load.accepted);
  EXPECT_EQ(load.callStatus, 0u);
  // Must stop the test on failure, since the next line reads the first sink.
  ASSERT_EQ(RegisteredSinks().size(), 1u);
  EXPECT_TRUE(AddressInModule(plugin, reinterpret_cast<std::uintptr_t>(RegisteredSinks()[0])));
  const auto target = JumpTarget(addr::kGetIsRace);
  ASSERT_TRUE(target.has_value());
  EXPECT_TRUE(AddressInModule(plugin, *target));
  // The patch has to leave the code executable but no longer writable.
  EXPECT_EQ(ProtectionOfRange(addr::kGetIsRace, 5), static_cast<std::uint32_t>(PAGE_EXECUTE_READ));
}

// The result works as a count of "Main Menu" openings kept in the plugin's globals. The first copy
// reaches 2; the second starts again at 1, and stays there for a closing event and for another
// menu.
TEST_F(FakePluginTest, EachCopyHasItsOwnGlobals) {
  PluginModule first = LoadFresh();
  LoadPlugin(first);
  SendMenuEvent("Main Menu", true);
  EXPECT_EQ(SendMenuEvent("Main Menu", true)[0].result, 2u);

  Reset();
  PluginModule second = LoadFresh();
  EXPECT_NE(first.module, second.module);
  LoadPlugin(second);
  const std::vector<SinkCall> calls = SendMenuEvent("Main Menu", true);
  // Exactly one call shows that Reset dropped the first copy's sink.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].result, 1u);
  EXPECT_EQ(calls[0].callStatus, 0u);
  EXPECT_EQ(SendMenuEvent("Main Menu", false)[0].result, 1u);
  EXPECT_EQ(SendMenuEvent("Inventory Menu", true)[0].result, 1u);
}

TEST_F(FakePluginTest, PatchedGetIsRaceReportsOnlyWhenTheCallingThreadAsks) {
  LoadPlugin(LoadFresh());
  RaceForm* nord = CreateRace(0x00013746);
  RaceForm* elf = CreateRace(0x00013740);
  const GetIsRaceOutcome quiet = EvaluateGetIsRace(nord, nord, false);
  // Evaluated on a new thread, so the request to report has to be found for that thread and not
  // just for the one that loaded the plugin.
  const GetIsRaceOutcome loud = EvaluateGetIsRace(nord, elf, true, EvaluationThread::New);
  EXPECT_FALSE(quiet.ranOriginal);
  EXPECT_EQ(quiet.result, 1.0);
  EXPECT_EQ(loud.result, 0.0);
  EXPECT_EQ(quiet.callStatus | loud.callStatus, 0u);
  EXPECT_EQ(ConsoleLines(), std::vector<std::string>{"GetIsRace >> 0.00"});
  // Without a console the request prints nothing, so the count stays at the one line from the loud
  // call.
  SetConsolePresent(false);
  EvaluateGetIsRace(nord, nord, true);
  EXPECT_EQ(ConsoleLines().size(), 1u);
}

TEST_F(FakePluginTest, ResetPutsTheGamesOwnGetIsRaceBack) {
  LoadPlugin(LoadFresh());
  Reset();
  // Created after Reset, which starts a fresh game and so leaves no earlier form to use.
  RaceForm* nord = CreateRace(0x00013746);
  EXPECT_TRUE(EvaluateGetIsRace(nord, nord, false).ranOriginal);
}

}  // namespace
}  // namespace rmf::test
