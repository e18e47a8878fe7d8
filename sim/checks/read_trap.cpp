#include "sim/checks/read_trap.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <utility>

#include "sim/checks/diagnostics.h"
#include "sim/checks/game_code.h"

namespace rmf::sim {

struct ReadTrap::State {
  ReadTrapHooks hooks;
  DWORD thread = 0;
  std::vector<WatchedBlock> blocks;
  std::set<std::uintptr_t> pages;
  // The pages opened for the instruction that faulted, watched again once it has completed.
  std::vector<std::uintptr_t> open;
  DWORD openAt = 0;  // that instruction's address
  std::uint32_t accesses = 0;
  bool stepping = false;  // the trap flag was set for an opened access
  bool acting = false;
};

namespace {

constexpr std::uintptr_t kPage = 0x1000;
constexpr DWORD kTrapFlag = 0x100;
constexpr ULONG_PTR kWriteAccess = 1;

using Trap = ReadTrap::State;
std::atomic<Trap*> g_trap{nullptr};

std::uintptr_t PageOf(const void* address) { return reinterpret_cast<std::uintptr_t>(address) & ~(kPage - 1); }

void Protect(std::uintptr_t page, DWORD protection) {
  DWORD old = 0;
  VirtualProtect(reinterpret_cast<void*>(page), kPage, protection, &old);  // fails on a freed page: nothing to do
}

void CloseOpenPages(Trap& t) {
  for (const std::uintptr_t page : t.open)
    if (t.pages.count(page) != 0) Protect(page, PAGE_NOACCESS);
  t.open.clear();
}

void LiftAll(const Trap& t) {
  for (const std::uintptr_t page : t.pages) Protect(page, PAGE_READWRITE);
}

// Watches the blocks the hooks name now; pages open for the faulting instruction stay open.
void WatchBlocks(Trap& t) {
  t.blocks = t.hooks.blocks();
  t.pages.clear();
  for (const WatchedBlock& block : t.blocks) {
    const std::uintptr_t first = PageOf(block.address);
    const std::uintptr_t last =
        PageOf(static_cast<const char*>(block.address) + std::max<std::size_t>(block.size, 1) - 1);
    for (std::uintptr_t page = first; page <= last; page += kPage) t.pages.insert(page);
  }
  for (const std::uintptr_t page : t.pages)
    if (std::find(t.open.begin(), t.open.end(), page) == t.open.end()) Protect(page, PAGE_NOACCESS);
}

const WatchedBlock* BlockHolding(const Trap& t, std::uintptr_t address) {
  for (const WatchedBlock& block : t.blocks) {
    const auto start = reinterpret_cast<std::uintptr_t>(block.address);
    if (address >= start && address - start < std::max<std::size_t>(block.size, 1)) return &block;
  }
  return nullptr;
}

void Report(Trap& t, std::uintptr_t address, bool write) {
  const WatchedBlock* block = BlockHolding(t, address);
  if (block == nullptr) return;  // another part of a watched page: not one of the accesses asked about
  const TrappedAccess access{t.accesses++, reinterpret_cast<const void*>(address), block->tag,
                             address - reinterpret_cast<std::uintptr_t>(block->address), write};
  t.acting = true;
  if (t.hooks.actHere(access)) {
    LiftAll(t);
    t.hooks.act(access);
    WatchBlocks(t);  // the action may have moved or freed any watched block
  }
  t.acting = false;
}

LONG OnAccessFault(std::uintptr_t address, bool write, CONTEXT* context) {
  Trap* t = g_trap.load();
  if (t == nullptr || t->acting || GetCurrentThreadId() != t->thread) return EXCEPTION_CONTINUE_SEARCH;
  const std::uintptr_t page = PageOf(reinterpret_cast<const void*>(address));
  if (!t->open.empty() && t->openAt != context->Eip) CloseOpenPages(*t);
  const bool watched = t->pages.count(page) != 0 && std::find(t->open.begin(), t->open.end(), page) == t->open.end();
  DWORD old = 0;
  if (!watched || !VirtualProtect(reinterpret_cast<void*>(page), kPage, PAGE_READWRITE, &old)) {
    // Freed memory: the instruction never completes, whatever guards it takes the fault, and the
    // pages it had opened are watched again.
    CloseOpenPages(*t);
    return EXCEPTION_CONTINUE_SEARCH;
  }
  const bool firstOfInstruction = t->open.empty();
  t->open.push_back(page);
  t->openAt = context->Eip;
  t->stepping = true;
  if (firstOfInstruction && !InGameCode()) Report(*t, address, write);
  context->EFlags |= kTrapFlag;
  return EXCEPTION_CONTINUE_EXECUTION;
}

LONG OnStepDone(CONTEXT* context) {
  Trap* t = g_trap.load();
  if (t == nullptr || t->acting || GetCurrentThreadId() != t->thread || !t->stepping) return EXCEPTION_CONTINUE_SEARCH;
  CloseOpenPages(*t);
  t->stepping = false;
  context->EFlags &= ~kTrapFlag;
  return EXCEPTION_CONTINUE_EXECUTION;
}

LONG CALLBACK OnException(EXCEPTION_POINTERS* info) {
  const EXCEPTION_RECORD* record = info->ExceptionRecord;
  if (record->ExceptionCode == EXCEPTION_SINGLE_STEP) return OnStepDone(info->ContextRecord);
  if (record->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record->NumberParameters >= 2)
    return OnAccessFault(record->ExceptionInformation[1], record->ExceptionInformation[0] == kWriteAccess,
                         info->ContextRecord);
  return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

ReadTrap::ReadTrap(ReadTrapHooks hooks) {
  const GameCodeScope game;
  // First in line: an access to a watched page is the trap's, whatever guard the reader has.
  static void* const handler = AddVectoredExceptionHandler(1, &OnException);
  if (handler == nullptr || g_trap.load() != nullptr) {
    RecordDiagnostic("read trap: no exception handler, or a trap is already on");
    return;
  }
  state_ = new State();
  state_->hooks = std::move(hooks);
  state_->thread = GetCurrentThreadId();
  WatchBlocks(*state_);
  g_trap = state_;
}

ReadTrap::~ReadTrap() {
  if (state_ == nullptr) return;
  const GameCodeScope game;
  g_trap = nullptr;
  LiftAll(*state_);
  delete state_;
}

std::uint32_t ReadTrap::Accesses() const { return state_ != nullptr ? state_->accesses : 0; }

}  // namespace rmf::sim
