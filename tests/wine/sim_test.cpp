// The simulated game itself: each binding behaves as the game's does, reached through the game's
// addresses with the game's calling forms.
#include <windows.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>

#include "sim/checks/checked_call.h"
#include "tests/wine/game_test.h"
#include "tests/wine/seh_guard.h"

RMF_SIM_THISCALL_BEGIN

namespace rmf::test {
namespace {

using namespace rmf::sim;

// Ret is named by the caller and the remaining parameter types are deduced from the arguments, so
// the call has exactly the shape of what is passed. A thiscall callee pops its own stack arguments
// on x86: a missing argument or one of another width would leave the stack unbalanced, which is
// why the trailing 0u values of the heap calls matter.
template <class Ret, class... Args>
Ret CallMember(std::uintptr_t address, const void* self, Args... args) {
  return reinterpret_cast<Ret(RMF_SIM_THISCALL*)(const void*, Args...)>(address)(self, args...);
}

void* Cast(void* object, std::uintptr_t source, std::uintptr_t target) {
  return reinterpret_cast<void*(__cdecl*)(void*, std::int32_t, std::uintptr_t, std::uintptr_t, std::int32_t)>(
      addr::kDynamicCast)(object, 0, source, target, 0);
}

void* HeapObject() { return reinterpret_cast<void*>(addr::kHeapObject); }

// Reads the table pointer in the object's first word and takes the entry at a zero-based index:
// slot 4 lies 16 bytes into the table. A part with a table of its own, such as a model record or a
// race's spell list, must be passed by its own address, not by that of the form around it.
std::uintptr_t Slot(const void* object, unsigned slot) {
  return (*static_cast<const std::uintptr_t* const*>(object))[slot];
}

// The game after its start: every cell filled.
class GameTestSim : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    StartGame();
  }
};

TEST_F(GameTestSim, JumpsAtEveryGameFunctionLandInTheSimulatorOnExecuteReadPages) {
  for (std::uintptr_t function : addr::kFunctions) {
    SCOPED_TRACE(function);
    const auto target = JumpTarget(function);
    ASSERT_TRUE(target.has_value());
    MEMORY_BASIC_INFORMATION info{};
    ASSERT_NE(VirtualQuery(reinterpret_cast<const void*>(*target), &info, sizeof info), 0u);
    // A module handle is the base address of its image, and AllocationBase gives the same base for
    // addresses within that image, so inequality shows that the target is outside the executable.
    EXPECT_NE(info.AllocationBase, GetModuleHandleA(nullptr)) << "a jump back into the game image";
    // A near jump takes 5 bytes, the opcode 0xE9 and a 4-byte displacement.
    EXPECT_EQ(ProtectionOfRange(function, 5), static_cast<std::uint32_t>(PAGE_EXECUTE_READ));
  }
}

TEST_F(GameTestSim, WritingGameCodeWithoutChangingTheProtectionFaults) {
  const RaisedException raised =
      RunGuarded([](void*) { *reinterpret_cast<volatile std::uint8_t*>(addr::kGetIsRace) = 0xE9; }, nullptr);
  EXPECT_TRUE(raised.raised);
  EXPECT_EQ(raised.code, static_cast<std::uint32_t>(EXCEPTION_ACCESS_VIOLATION));
  EXPECT_EQ(JumpTarget(addr::kGetIsRace), CodeAddress(&SimGameGetIsRace));
}

// How the game's pool treats letter case is not known, so nothing here or in the plugin's tests
// depends on it.
TEST_F(GameTestSim, FixedStringsArePooledByText) {
  std::uint32_t a = 0, b = 0, d = 0;
  EXPECT_EQ(CallMember<std::uint32_t*>(addr::kFixedStringConstruct, &a, "Main Menu"), &a);
  // The copy has the same text at another address, so a and b can be equal only if the pool
  // compares contents. Each word is itself the address of the pooled text.
  std::string copy = "Main Menu";
  CallMember<std::uint32_t*>(addr::kFixedStringConstruct, &b, copy.c_str());
  CallMember<std::uint32_t*>(addr::kFixedStringConstruct, &d, "Main Menu ");
  EXPECT_EQ(a, b);
  EXPECT_NE(a, d);
  EXPECT_STREQ(reinterpret_cast<const char*>(a), "Main Menu");
  EXPECT_NE(reinterpret_cast<const char*>(a), copy.c_str());
}

TEST_F(GameTestSim, DynamicCastFollowsTheObjectsKind) {
  RaceForm* race = CreateRace(0x00013741);
  KeywordForm* keyword = CreateKeyword(0x01001D8A);
  ListForm* list = CreateList(0x02000D62);
  ArmorAddonForm* addon = CreateAddon(0x03000800, AddonSpec{});
  // The keyword holder is a part of the race 0x44 bytes in, so casts between the two move the
  // pointer by that much in either direction, while a cast from generic form to race leaves it as
  // it is.
  auto* holder = reinterpret_cast<std::uint8_t*>(race) + 0x44;
  struct Case {
    void* object;
    std::uintptr_t source, target;
    void* expected;
  };
  const Case cases[] = {
      {race, addr::kGenericFormType, addr::kRaceFormType, race},
      {race, addr::kRaceFormType, addr::kKeywordHolderType, holder},
      {race, addr::kGenericFormType, addr::kKeywordHolderType, holder},
      {holder, addr::kKeywordHolderType, addr::kRaceFormType, race},
      {race, addr::kGenericFormType, addr::kListFormType, nullptr},
      {keyword, addr::kGenericFormType, addr::kKeywordFormType, keyword},
      {keyword, addr::kGenericFormType, addr::kRaceFormType, nullptr},
      {keyword, addr::kGenericFormType, addr::kKeywordHolderType, nullptr},
      {list, addr::kGenericFormType, addr::kListFormType, list},
      {list, addr::kGenericFormType, addr::kArmorAddonFormType, nullptr},
      {addon, addr::kGenericFormType, addr::kArmorAddonFormType, addon},
      {addon, addr::kArmorAddonFormType, addr::kGenericFormType, addon},
      {nullptr, addr::kGenericFormType, addr::kRaceFormType, nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cast(c.object, c.source, c.target), c.expected)
        << NameOf(c.object) << " from 0x" << std::hex << c.source << " to 0x" << c.target;
  }
  EXPECT_EQ(*reinterpret_cast<KeywordForm***>(holder + 4), race->keywords.keywords);
}

TEST_F(GameTestSim, DynamicCastRefusesAWrongSourceTypeAndReportsIt) {
  KeywordForm* keyword = CreateKeyword(0x01001D8A);
  EXPECT_EQ(Cast(keyword, addr::kRaceFormType, addr::kGenericFormType), nullptr);
  EXPECT_EQ(Diagnostics().size(), 1u);
  // The report was expected, so it is taken away here; a diagnostic left over would fail the test.
  ClearDiagnostics();
}

TEST_F(GameTestSim, FormLookupFindsFormsByFullId) {
  RaceForm* race = CreateRace(0x00013741);
  auto lookup = reinterpret_cast<void*(__cdecl*)(std::uint32_t)>(addr::kLookupFormById);
  EXPECT_EQ(lookup(0x00013741), race);
  EXPECT_EQ(lookup(0x01013741), nullptr);
}

// Carries the size in and the block out through the guard's single void* argument. When the
// allocation raises, the assignment to block is never reached and it keeps its null.
struct AllocateRequest {
  std::uint32_t size;
  void* block = nullptr;
};

void AllocateThroughGame(void* context) {
  auto* request = static_cast<AllocateRequest*>(context);
  request->block = CallMember<void*>(addr::kHeapAllocate, HeapObject(), request->size, 0u, 0u);
}

TEST_F(GameTestSim, HeapFailureRaisesTheGamesStructuredExceptionOnTheInjectedAllocation) {
  const ScopedHeapFailure raising(HeapFailure::Raise);
  // The count runs over allocations made after this line, so the first and third requests succeed
  // and the second raises.
  FailNthAllocation(2);
  AllocateRequest first{16}, second{16}, third{16};
  EXPECT_FALSE(RunGuarded(AllocateThroughGame, &first).raised);
  const RaisedException raised = RunGuarded(AllocateThroughGame, &second);
  EXPECT_FALSE(RunGuarded(AllocateThroughGame, &third).raised);
  EXPECT_TRUE(raised.raised);
  EXPECT_EQ(raised.code, kMsvcExceptionCode);
  EXPECT_EQ(raised.flags & EXCEPTION_NONCONTINUABLE, static_cast<std::uint32_t>(EXCEPTION_NONCONTINUABLE));
  EXPECT_EQ(raised.parameterCount, 3u);
  EXPECT_EQ(raised.parameters[0], 0x19930520u);
  EXPECT_NE(first.block, nullptr);
  EXPECT_EQ(second.block, nullptr);
  EXPECT_NE(third.block, nullptr);
  const HeapStats stats = GetHeapStats();
  EXPECT_EQ(stats.allocations, 2u);
  EXPECT_EQ(stats.failedAllocations, 1u);
  EXPECT_EQ(stats.unwoundFailures, 1u) << "the guard unwound the game's frame";
}

TEST_F(GameTestSim, SeveralInjectedFailuresHitExactlyTheirAllocationsCountedFromTheArming) {
  const ScopedHeapFailure raising(HeapFailure::Raise);
  // Each request has its own guard, so a raise ends that request and the loop goes on. Element i
  // stands for allocation i + 1: {1, 3} gives true, false, true, false.
  auto raisedPattern = [](int allocations) {
    std::vector<bool> raised;
    for (int i = 0; i < allocations; ++i) {
      AllocateRequest request{8};
      raised.push_back(RunGuarded(AllocateThroughGame, &request).raised);
    }
    return raised;
  };
  FailAllocations({1, 3});
  EXPECT_EQ(raisedPattern(4), (std::vector<bool>{true, false, true, false}));
  // If these positions outlived the next call, the fourth request of the pattern would raise as
  // well.
  FailAllocations({4, 2});
  FailAllocations({2});  // arming again replaces what was armed
  EXPECT_EQ(raisedPattern(4), (std::vector<bool>{false, true, false, false}));
}

TEST_F(GameTestSim, AGuardThatDoesNotUnwindTheGamesFramesShows) {
  const ScopedHeapFailure raising(HeapFailure::Raise);
  FailNthAllocation(1);
  AllocateRequest request{16};
  // The same failure as under RunGuarded, but the handler registered by the game's frame isn't run
  // on the way out, so the failure is counted and its unwinding isn't: 1 and 0 here against 1 and
  // 1 there.
  EXPECT_TRUE(RunGuardedWithoutUnwinding(AllocateThroughGame, &request).raised);
  const HeapStats stats = GetHeapStats();
  EXPECT_EQ(stats.failedAllocations, 1u);
  EXPECT_EQ(stats.unwoundFailures, 0u);
}

TEST_F(GameTestSim, FailingAllAllocationsLastsUntilStopped) {
  const ScopedHeapFailure raising(HeapFailure::Raise);
  FailAllAllocations();
  AllocateRequest request{8};
  EXPECT_TRUE(RunGuarded(AllocateThroughGame, &request).raised);
  EXPECT_TRUE(RunGuarded(AllocateThroughGame, &request).raised);
  StopFailingAllocations();
  EXPECT_FALSE(RunGuarded(AllocateThroughGame, &request).raised);
  EXPECT_EQ(GetHeapStats().failedAllocations, 2u);
}

// What a listener saw of each message: its type and sender, whether the menu manager and factory
// cells were filled then, and the thread it came on.
struct HeardMessage {
  std::uint32_t type;
  std::string sender;
  bool managerCell, factoryCell;
  unsigned long thread;
};
// Global because a listener is a plain function pointer with no context argument to carry a
// destination.
std::vector<HeardMessage> g_heard;
// The cells are sampled at the moment of delivery; looked at after StartGame, they could no longer
// tell the messages apart.
void HearMessage(void* raw) {
  const auto* message = static_cast<const Message*>(raw);
  g_heard.push_back(HeardMessage{message->type, message->sender,
                                 *reinterpret_cast<void**>(addr::kMenuManagerCell) != nullptr,
                                 *reinterpret_cast<void**>(addr::kAddonFactoryCell) != nullptr, GetCurrentThreadId()});
}

// The extender's start-up as the platform's source gives it: the plugin's handle only while its
// Query or Load runs; PostLoad, PostPostLoad, then (once the game has filled its cells) InputLoaded
// and DataLoaded, each on the thread that loaded the plugin; no InputLoaded without a menu manager.
TEST(ScriptExtender, SendsItsMessagesInThePlatformsOrderAroundTheGamesCells) {
  struct Case {
    CellsFilled when;
    std::vector<std::uint32_t> types;
    bool cellsAtPostPostLoad;
  };
  using namespace extender;
  // Each row gives the moment the cells are filled, the message types expected in order, and
  // whether the cells are already filled at PostPostLoad. Without filled cells InputLoaded drops
  // out but DataLoaded still comes.
  for (const Case& c :
       {Case{CellsFilled::AfterPluginLoad, {kPostLoad, kPostPostLoad, kInputLoaded, kDataLoaded}, false},
        Case{CellsFilled::BeforePluginLoads, {kPostLoad, kPostPostLoad, kInputLoaded, kDataLoaded}, true},
        Case{CellsFilled::Never, {kPostLoad, kPostPostLoad, kDataLoaded}, false}}) {
    SCOPED_TRACE(CellsFilledName(c.when));
    const ScopedCellsFilled order(c.when);
    Reset();
    g_heard.clear();
    InterfaceRecord* record = NewInterfaceRecord(addr::kRuntimeVersion, 0);
    EXPECT_EQ(record->getPluginHandle(), kInvalidHandle) << "no plugin is being loaded";
    const auto* messaging = static_cast<const MessagingInterface*>(record->queryInterface(kMessagingInterfaceId));
    ASSERT_NE(messaging, nullptr);
    EXPECT_EQ(messaging->version, kMessagingVersion);
    EXPECT_EQ(record->queryInterface(1), nullptr) << "only messaging is offered";
    {
      // A handle is given out only while this scope lives, so registration has to happen inside
      // it; the block ends it before the game starts.
      const PluginCallScope loading(NextPluginHandle());
      const std::uint32_t handle = record->getPluginHandle();
      EXPECT_NE(handle, kInvalidHandle);
      // Refused without a diagnostic, as the empty list checked at the end of the pass shows; an
      // invalid handle, tried last, is refused with one.
      EXPECT_FALSE(messaging->registerListener(handle, "OtherPlugin", &HearMessage)) << "no such plugin is loaded";
      EXPECT_TRUE(messaging->registerListener(handle, kSender, &HearMessage));
    }
    EXPECT_EQ(*reinterpret_cast<void**>(addr::kMenuManagerCell) != nullptr, c.when == CellsFilled::BeforePluginLoads);
    StartGame();
    // A second start must send nothing: were the messages repeated, types would hold 8 entries in
    // the first case, not 4.
    StartGame();  // once per game
    std::vector<std::uint32_t> types;
    for (const HeardMessage& heard : g_heard) {
      types.push_back(heard.type);
      EXPECT_EQ(heard.sender, kSender);
      EXPECT_EQ(heard.thread, GetCurrentThreadId());
      if (heard.type == kPostPostLoad) {
        EXPECT_EQ(heard.managerCell && heard.factoryCell, c.cellsAtPostPostLoad);
      }
      if (heard.type == kInputLoaded) {
        EXPECT_TRUE(heard.managerCell && heard.factoryCell);
      }
    }
    EXPECT_EQ(types, c.types);
    EXPECT_EQ(Diagnostics(), std::vector<std::string>{});
  }
  // A listener registered with no valid handle is refused and reported.
  InterfaceRecord* record = NewInterfaceRecord(addr::kRuntimeVersion, 0);
  const auto* messaging = static_cast<const MessagingInterface*>(record->queryInterface(kMessagingInterfaceId));
  EXPECT_FALSE(messaging->registerListener(kInvalidHandle, kSender, &HearMessage));
  EXPECT_EQ(Diagnostics().size(), 1u);
  ClearDiagnostics();
}

// A game heap that returns null instead: the same injected allocation fails, nothing is raised.
TEST_F(GameTestSim, HeapFailureCanReturnNullInstead) {
  const ScopedHeapFailure returningNull(HeapFailure::ReturnNull);
  FailAllocations({2});
  AllocateRequest first{16}, second{16};
  EXPECT_FALSE(RunGuarded(AllocateThroughGame, &first).raised);
  EXPECT_FALSE(RunGuarded(AllocateThroughGame, &second).raised);
  EXPECT_NE(first.block, nullptr);
  EXPECT_EQ(second.block, nullptr);
  // The guard reports nothing in this mode, so the null pointer is the caller's sign of failure.
  // The statistics still count it as failed, but not as raised.
  const HeapStats stats = GetHeapStats();
  EXPECT_EQ(stats.failedAllocations, 1u);
  EXPECT_EQ(stats.raisedFailures, 0u);
}

// The volatile read makes the compiler emit the load although its value is discarded.
void ReadByte(void* address) { static_cast<void>(*static_cast<volatile std::uint8_t*>(address)); }

bool ReadFaults(const void* address) {
  const RaisedException raised = RunGuarded(&ReadByte, const_cast<void*>(address));
  return raised.raised && raised.code == EXCEPTION_ACCESS_VIOLATION;
}

TEST_F(GameTestSim, FreedOrOutOfBoundsGameMemoryFaultsWithThePageHeapAndShowsWithout) {
  for (const bool paged : {true, false}) {
    SCOPED_TRACE(paged ? "page heap" : "plain heap");
    // The mode has to be chosen before the allocations, as it decides how they are laid out: with
    // it on, the first byte past a block can't be read, and neither can a freed block.
    SetPageHeap(paged);
    auto* block = CallMember<std::uint8_t*>(addr::kHeapAllocate, HeapObject(), 12u, 0u, 0u);
    auto* form = static_cast<std::uint8_t*>(static_cast<void*>(CreateList(0x00000F00)));
    EXPECT_EQ(block[0], kFreshFill);
    EXPECT_FALSE(ReadFaults(block + 11));
    EXPECT_EQ(ReadFaults(block + 12), paged) << "a read past the block";
    EXPECT_EQ(ReadFaults(form + sizeof(ListForm)), paged) << "a read past a form";
    CallMember<void>(addr::kHeapFree, HeapObject(), static_cast<void*>(block), 0u);
    if (paged) {
      EXPECT_TRUE(ReadFaults(block));
    } else {
      for (int i = 0; i < 12; ++i) EXPECT_EQ(block[i], kFreedFill);
    }
    EXPECT_TRUE(IsFreedBlock(block));
    // The list form made above still exists, so forms aren't counted among the heap's live blocks.
    EXPECT_EQ(GetHeapStats().liveBlocks, 0u);
    CallMember<void>(addr::kHeapFree, HeapObject(), static_cast<void*>(block), 0u);
    EXPECT_EQ(GetHeapStats().badFrees, 1u);
    EXPECT_EQ(Diagnostics().size(), 1u);
    ClearDiagnostics();
    // Without this the second pass would see 2 bad frees where it expects 1.
    ResetHeapStats();
  }
  // The mode isn't scoped as the heap failure mode is, so it has to be put back on for the tests
  // that follow.
  SetPageHeap(true);
}

// The test DLL names an access to a freed block that no handler takes: the game's diagnostic
// fails the test that made it, and the thread (reading zeros) and the run go on.
TEST_F(GameTestSim, AFreedBlockReadThatNoHandlerTakesIsNamedAndTheRunGoesOn) {
  auto* block = static_cast<std::uint32_t*>(GameOwnedAllocate(16));
  GameOwnedRetire(block);
  EXPECT_TRUE(ReadFaults(block + 2)) << "a guard sees the fault first";
  EXPECT_EQ(Diagnostics(), std::vector<std::string>{});
  // Starts at 1 so that the 0 below must come from the read being answered with zeros.
  std::uint32_t seen = 1;
  // A new thread carries no guard on its exception chain, so the fault stays unhandled and reaches
  // the diagnostic. The join comes before the check of seen, which the thread writes.
  std::thread([&] { seen = std::atomic_ref<std::uint32_t>(block[2]).load(); }).join();
  EXPECT_EQ(seen, 0u);
  ASSERT_EQ(Diagnostics().size(), 1u);
  EXPECT_NE(Diagnostics()[0].find(" read freed block "), std::string::npos) << Diagnostics()[0];
  ClearDiagnostics();
}

TEST_F(GameTestSim, ReportFlagIsPerThreadInsideTheGamesThreadLocalBlock) {
  ASSERT_GE(ThreadLocalBlockSize(), 0x400u);
  const std::uint32_t index = *reinterpret_cast<const std::uint32_t*>(addr::kThreadLocalIndexCell);
  void** array = nullptr;
  // fs:0x2C holds the thread's array of thread-local blocks, one per module index, so the flag's
  // address is derived here without the simulator's own helper and then compared with it.
  __asm__("movl %%fs:0x2C, %0" : "=r"(array));
  EXPECT_EQ(ReportFlagAddress(), static_cast<std::uint8_t*>(array[index]) + 0x2F8);

  SetReportFlag(true);
  std::uint8_t* mainFlag = ReportFlagAddress();
  std::uint8_t* otherFlag = nullptr;
  std::uint8_t otherValue = 0xFF;
  std::uint8_t* otherBlock = nullptr;
  // The flag is read while the thread still runs, because its block belongs to it; after the join
  // the saved addresses are compared but not followed. The start value 0xFF shows that the 0 was
  // really read.
  std::thread([&] {
    otherFlag = ReportFlagAddress();
    otherValue = *otherFlag;
    otherBlock = ThreadLocalBlock();
  }).join();
  EXPECT_EQ(*mainFlag, 1);
  EXPECT_NE(otherFlag, mainFlag);
  EXPECT_EQ(otherValue, 0);
  EXPECT_EQ(otherFlag, otherBlock + 0x2F8);
  SetReportFlag(false);
}

TEST_F(GameTestSim, GamesOwnGetIsRaceAnswersOnAnyThreadAndKeepsTheCallingForm) {
  RaceForm* nord = CreateRace(0x00013746);
  RaceForm* elf = CreateRace(0x00013740);
  for (EvaluationThread thread : {EvaluationThread::Main, EvaluationThread::New}) {
    const GetIsRaceOutcome same = EvaluateGetIsRace(nord, nord, true, thread);
    const GetIsRaceOutcome other = EvaluateGetIsRace(nord, elf, false, thread);
    EXPECT_EQ(same.result, 1.0);
    EXPECT_EQ(other.result, 0.0);
    EXPECT_TRUE(same.returned && other.returned);
    EXPECT_TRUE(same.ranOriginal);
    EXPECT_EQ(same.callStatus | other.callStatus, 0u);
  }
}

TEST_F(GameTestSim, CheckedCallSeesAStdcallCalleeThatTheGameCallsAsCdecl) {
  // A stdcall callee pops its 8 bytes of arguments itself and a cdecl caller pops them again. The
  // sum still arrives in EAX, 2 + 3 = 5, so the result alone would not give the mistake away.
  auto stdcallCallee = [](std::uint32_t a, std::uint32_t b) __attribute__((stdcall)) { return a + b; };
  std::uint32_t(__attribute__((stdcall)) * fn)(std::uint32_t, std::uint32_t) = stdcallCallee;
  CheckedCall call = CdeclCall(reinterpret_cast<std::uintptr_t>(fn), {2, 3});
  EXPECT_EQ(CallChecked(call), 5u);
  EXPECT_EQ(call.status, kStackUnbalanced);
}

// Callees that break what the game relies on after a call: stand-ins the checks must catch.
extern "C" std::uint32_t RmfSimTestLeavesDirectionFlagSet();
extern "C" std::uint32_t RmfSimTestLeavesX87Loaded();
// Uses the x87 stack and empties it again, so the check must look at what is left behind and not
// at whether the unit was used.
extern "C" std::uint32_t RmfSimTestKeepsEverything();
__asm__(
    ".text\n"
    "_RmfSimTestLeavesDirectionFlagSet:\n"
    "  std\n"
    "  xorl %eax, %eax\n"
    "  ret\n"
    "_RmfSimTestLeavesX87Loaded:\n"
    "  fld1\n"
    "  xorl %eax, %eax\n"
    "  ret\n"
    "_RmfSimTestKeepsEverything:\n"
    "  fld1\n"
    "  fstp %st(0)\n"
    "  xorl %eax, %eax\n"
    "  ret\n");

TEST_F(GameTestSim, CheckedCallSeesTheDirectionFlagAndTheX87StackLeftBehind) {
  struct Case {
    std::uint32_t (*callee)();
    std::uint32_t status;
  };
  for (const Case& c : {Case{&RmfSimTestLeavesDirectionFlagSet, kDirectionFlagSet},
                        Case{&RmfSimTestLeavesX87Loaded, kX87StackNotEmpty}, Case{&RmfSimTestKeepsEverything, 0u}}) {
    CheckedCall call = CdeclCall(reinterpret_cast<std::uintptr_t>(c.callee), {});
    CallChecked(call);
    EXPECT_EQ(call.status, c.status);
    // The check leaves the caller a clean state again.
    CheckedCall again = CdeclCall(reinterpret_cast<std::uintptr_t>(&RmfSimTestKeepsEverything), {});
    CallChecked(again);
    EXPECT_EQ(again.status, 0u);
  }
}

// Members of the game take their object in ECX: a call that put something else there is reported.
TEST_F(GameTestSim, FactoriesAndTheFixedStringConstructorCheckTheirObject) {
  void* listFactory = *reinterpret_cast<void**>(addr::kListFactoryCell);
  void* addonFactory = *reinterpret_cast<void**>(addr::kAddonFactoryCell);
  std::uint32_t slot = 0;
  CallMember<void*>(Slot(listFactory, 1), listFactory);
  CallMember<void*>(Slot(addonFactory, 1), addonFactory);
  CallMember<void*>(addr::kFixedStringConstruct, static_cast<void*>(&slot), "Main Menu");
  EXPECT_EQ(Diagnostics(), std::vector<std::string>{});
  EXPECT_NE(slot, 0u);

  auto create = [](void* factory, void* self) { CallMember<void*>(Slot(factory, 1), self); };
  auto construct = [](void* self) { CallMember<void*>(addr::kFixedStringConstruct, self, "Main Menu"); };
  struct Case {
    std::function<void()> call;
    const char* complaint;
  };
  // The wrong objects are the other factory, a local variable, null, and an address in the game's
  // code, which is readable but not writable, so a mere test for readability would let it through.
  const Case cases[] = {
      {[&] { create(listFactory, addonFactory); }, "list form factory slot 1"},
      {[&] { create(addonFactory, &slot); }, "armor addon factory slot 1"},
      {[&] { construct(nullptr); }, "fixed-string constructor"},
      {[&] { construct(reinterpret_cast<void*>(addr::kGetIsRace)); }, "fixed-string constructor"},
  };
  for (const Case& c : cases) {
    c.call();
    const std::vector<std::string> diagnostics = Diagnostics();
    ASSERT_EQ(diagnostics.size(), 1u) << c.complaint;
    // rfind with position 0 matches at the start or nowhere, so this asks whether the report
    // begins with the complaint.
    EXPECT_EQ(diagnostics[0].rfind(c.complaint, 0), 0u) << diagnostics[0];
    ClearDiagnostics();
  }
}

TEST_F(GameTestSim, ModelRecordKeepsItsOwnCopyOfThePath) {
  const ScopedModelPathMode copying(ModelPathMode::Copy);
  AddonSpec spec;
  spec.models = {"a\\m.nif", "", "", ""};
  ArmorAddonForm* addon = CreateAddon(0x03000800, spec);
  // Slot 4 of a model record returns its path and slot 5 sets it.
  EXPECT_STREQ(CallMember<const char*>(Slot(&addon->models[0], 4), &addon->models[0]), "a\\m.nif");
  EXPECT_STREQ(CallMember<const char*>(Slot(&addon->models[1], 4), &addon->models[1]), "");
  char text[] = "group\\x_1.nif";
  CallMember<void>(Slot(&addon->models[1], 5), &addon->models[1], static_cast<const char*>(text));
  // Overwrites 13 of the 14 bytes and leaves the terminator, so a record that had kept the pointer
  // would read 13 Z's and not run past the array.
  std::memset(text, 'Z', sizeof text - 1);
  EXPECT_STREQ(CallMember<const char*>(Slot(&addon->models[1], 4), &addon->models[1]), "group\\x_1.nif");
}

TEST_F(GameTestSim, ModelRecordCanKeepTheCallersPointerAndReportsATextThatChangesLater) {
  const ScopedModelPathMode keeping(ModelPathMode::KeepPointer);
  ArmorAddonForm* addon = CreateAddon(0x03000800, AddonSpec{});
  ModelRecord& record = addon->models[1];
  char text[] = "group\\x_1.nif";
  CallMember<void>(Slot(&record, 5), &record, static_cast<const char*>(text));
  EXPECT_EQ(record.path, text);
  EXPECT_EQ(CallMember<const char*>(Slot(&record, 4), &record), text);
  EXPECT_EQ(ModelPath(record), "group\\x_1.nif");
  EXPECT_EQ(Diagnostics(), std::vector<std::string>{});

  // The owner reuses its text: readers see what is there now, and the change is reported once.
  std::memcpy(text, "other", 5);
  EXPECT_EQ(ModelPath(record), "other\\x_1.nif");
  EXPECT_STREQ(CallMember<const char*>(Slot(&record, 4), &record), "other\\x_1.nif");
  ASSERT_EQ(Diagnostics().size(), 1u);
  EXPECT_NE(Diagnostics()[0].find("changed after the game kept its pointer"), std::string::npos);

  // Released memory: read up to where it ends, reported, no fault.
  auto* page = static_cast<char*>(VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  ASSERT_NE(page, nullptr);
  std::strcpy(page, "gone\\m_0.nif");
  CallMember<void>(Slot(&record, 5), &record, static_cast<const char*>(page));
  // MEM_RELEASE requires a size of 0 and gives back the whole reservation, so the kept pointer now
  // leads to unreadable memory.
  ASSERT_TRUE(VirtualFree(page, 0, MEM_RELEASE));
  EXPECT_EQ(ModelPath(record), "");
  ASSERT_EQ(Diagnostics().size(), 2u);
  EXPECT_NE(Diagnostics()[1].find("no end in readable memory"), std::string::npos);
  CallMember<void>(Slot(&record, 5), &record, "lasting\\m_0.nif");  // so that the final check passes
  ClearDiagnostics();
}

// The spell list's slot 3 copies the other spell list and nothing beside it: the skin and the
// body slots that follow it in the race stay the race's own.
TEST_F(GameTestSim, RaceSpellListSlot3CopiesTheOtherSpellListOnly) {
  RaceForm* base = CreateRace(0x00013741);
  RaceForm* variant = CreateRace(0x02002F9B);
  // A copy of the form alone: the spell data hangs off a pointer that both share, so the snapshot
  // serves for the skin and body slots and can't show the old spells.
  const RaceForm before = *variant;
  const auto& spells = base->spellList.data->payload;
  // The payloads must differ beforehand, or the equality after the call would prove nothing; the
  // last line does the same for the skins.
  ASSERT_NE(std::memcmp(spells, variant->spellList.data->payload, sizeof spells), 0);
  CallMember<void>(Slot(&variant->spellList, 3), &variant->spellList, static_cast<const void*>(&base->spellList));
  EXPECT_EQ(std::memcmp(spells, variant->spellList.data->payload, sizeof spells), 0);
  EXPECT_EQ(std::memcmp(&variant->skin, &before.skin, sizeof before.skin), 0);
  EXPECT_EQ(std::memcmp(&variant->bodySlots, &before.bodySlots, sizeof before.bodySlots), 0);
  EXPECT_NE(std::memcmp(&variant->skin.word, &base->skin.word, sizeof base->skin.word), 0);
}

TEST_F(GameTestSim, FactoriesCreateFormsOfTheirKindAndTheAddonFactoryCanMisbehave) {
  void* listFactory = *reinterpret_cast<void**>(addr::kListFactoryCell);
  void* addonFactory = *reinterpret_cast<void**>(addr::kAddonFactoryCell);
  void* list = CallMember<void*>(Slot(listFactory, 1), listFactory);
  EXPECT_EQ(Cast(list, addr::kGenericFormType, addr::kListFormType), list);
  EXPECT_EQ(NameOf(list), "new list #1");

  void* addon = CallMember<void*>(Slot(addonFactory, 1), addonFactory);
  ASSERT_EQ(Cast(addon, addr::kGenericFormType, addr::kArmorAddonFormType), addon);
  auto* created = static_cast<ArmorAddonForm*>(addon);
  EXPECT_EQ(created->head.formId >> 24, 0xFFu);
  CallMember<std::uint32_t>(Slot(created, 1), created);
  // The write after the first initialisation and the second call don't spoil the record: what
  // counts is whether the first call came before the writes.
  created->word20 = 5;
  CallMember<std::uint32_t>(Slot(created, 1), created);
  EXPECT_EQ(AddonInitOf(created).calls, 2);
  EXPECT_TRUE(AddonInitOf(created).calledBeforeFieldWrites);

  SetFactoryMode(Factory::Addon, FactoryMode::ReturnNull);
  EXPECT_EQ(CallMember<void*>(Slot(addonFactory, 1), addonFactory), nullptr);
  SetFactoryMode(Factory::Addon, FactoryMode::ReturnOtherKind);
  // The result isn't null, so a null check alone would accept it; the cast tells that it isn't an
  // armor addon.
  void* other = CallMember<void*>(Slot(addonFactory, 1), addonFactory);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(Cast(other, addr::kGenericFormType, addr::kArmorAddonFormType), nullptr);
}

TEST_F(GameTestSim, AnAddonWrittenBeforeItsInitialisationIsRecorded) {
  void* addonFactory = *reinterpret_cast<void**>(addr::kAddonFactoryCell);
  auto* addon = static_cast<ArmorAddonForm*>(CallMember<void*>(Slot(addonFactory, 1), addonFactory));
  // Written before slot 1 is called, the reverse of the previous test's order; calls is still 1,
  // so the count alone doesn't reveal it.
  addon->wordC0 = 7;
  CallMember<std::uint32_t>(Slot(addon, 1), addon);
  EXPECT_EQ(AddonInitOf(addon).calls, 1);
  EXPECT_FALSE(AddonInitOf(addon).calledBeforeFieldWrites);
}

TEST_F(GameTestSim, SettingLookupAnswersPerCollection) {
  const ScopedSettingKeys bare(SettingKeys::Bare);
  SetSetting(SettingCollection::Second, "sResourceArchiveList", "Archive", "A.bsa, B.bsa");
  SetSettingFoundButNull(SettingCollection::First, "sNull", "General");
  void* first = *reinterpret_cast<void**>(addr::kFirstSettingsCell);
  void* second = *reinterpret_cast<void**>(addr::kSecondSettingsCell);
  // A marker address that is never followed; a lookup that finds nothing must leave it in place,
  // so callers can't rely on out being cleared.
  auto* untouched = reinterpret_cast<Setting*>(0x1234);
  Setting* out = untouched;
  EXPECT_EQ(CallMember<std::uint8_t>(addr::kSettingLookup, first, "sResourceArchiveList", &out), 0);
  EXPECT_EQ(out, untouched);
  EXPECT_EQ(CallMember<std::uint8_t>(addr::kSettingLookup, second, "sResourceArchiveList", &out), 1);
  ASSERT_NE(out, nullptr);
  EXPECT_STREQ(out->value, "A.bsa, B.bsa");
  // Found, yet null: the return value and the pointer have to be checked separately.
  EXPECT_EQ(CallMember<std::uint8_t>(addr::kSettingLookup, first, "sNull", &out), 1);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(SettingLookups().size(), 3u);
}

TEST_F(GameTestSim, SettingsAreFoundUnderTheKeysOfTheChosenKeying) {
  struct Case {
    SettingKeys keys;
    bool bareFound, sectionedFound;
  };
  for (const Case& c : {Case{SettingKeys::Bare, true, false}, Case{SettingKeys::WithSection, false, true},
                        Case{SettingKeys::Both, true, true}}) {
    // The keying is in force before the setting is stored. With the name sResourceArchiveList and
    // the section Archive, Bare answers to the name, WithSection to sResourceArchiveList:Archive,
    // and Both to either.
    const ScopedSettingKeys keying(c.keys);
    Reset();
    SetSetting(SettingCollection::First, "sResourceArchiveList", "Archive", "A.bsa");
    void* first = *reinterpret_cast<void**>(addr::kFirstSettingsCell);
    Setting* out = nullptr;
    EXPECT_EQ(CallMember<std::uint8_t>(addr::kSettingLookup, first, "sResourceArchiveList", &out) != 0, c.bareFound);
    EXPECT_EQ(CallMember<std::uint8_t>(addr::kSettingLookup, first, "sResourceArchiveList:Archive", &out) != 0,
              c.sectionedFound);
  }
}

// The game's print takes an argument list and not the arguments themselves, so this variadic
// wrapper builds one. The list must stay open until the call returns, which is why va_end comes
// after it.
void PrintThroughGame(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  CallMember<void>(addr::kConsolePrint, *reinterpret_cast<void**>(addr::kConsoleCell), format, arguments);
  va_end(arguments);
}

TEST_F(GameTestSim, ConsoleFormatsWithTheCallersArgumentList) {
  PrintThroughGame("GetIsRace >> %0.2f", 1.0);
  PrintThroughGame("%s:%d", "x", 42);
  EXPECT_EQ(ConsoleLines(), (std::vector<std::string>{"GetIsRace >> 1.00", "x:42"}));
  SetConsolePresent(false);
  // With no console the cell is null, so a caller has to test it before passing it on as the
  // object.
  EXPECT_EQ(*reinterpret_cast<void**>(addr::kConsoleCell), nullptr);
}

TEST_F(GameTestSim, DataHandlerListsModsInlineAndInTheArray) {
  AddMod("Skyrim.esm");
  ModRecord* race = AddMod("RMFRace.esp", std::string("[##x##]"), std::uint8_t{7});
  AddNullModNode();
  ModRecord* after = AddMod("After.esp");
  DataHandler* handler = *reinterpret_cast<DataHandler**>(addr::kDataHandlerCell);
  EXPECT_STREQ(handler->firstMod.record->fileName, "Skyrim.esm");
  EXPECT_EQ(handler->firstMod.next->record, race);
  EXPECT_EQ(handler->firstMod.next->next->record, nullptr);
  // The null node is in the chain but not in this count or the array, which makes 4 nodes and 3
  // mods.
  EXPECT_EQ(handler->modCount, 3u);
  EXPECT_EQ(handler->mods[1], race);
  EXPECT_EQ(handler->mods[2], after);
  EXPECT_EQ(race->loadIndex, 7);
  // The default load index is the mod's place in the array, 2, and isn't thrown off by the 7 given
  // to the mod before it or by the null node.
  EXPECT_EQ(after->loadIndex, 2);
  EXPECT_STREQ(race->description, "[##x##]");
  EXPECT_EQ(handler->mods[0]->description, nullptr);
}

}  // namespace
}  // namespace rmf::test

RMF_SIM_THISCALL_END
