// Preloaded into the 32-bit programs that qemu-user emulates (Wine among them), never into native ones.
//
// Why it exists: the signal frame that qemu-user (10.0) writes for a CPU exception differs from the
// kernel's in two ways that Wine's 32-bit signal handling cannot survive:
// - The trap number is -1 for every exception (the error code beside it, with its read/write bit,
//   is right). Wine decides the Windows exception from the trap number alone, so every access
//   violation reaches the program as an illegal instruction and every single step as a breakpoint.
//   The simulated game's page heap, its watched pages and its read traps depend on telling them
//   apart.
// - The floating-point state says "legacy x87 only" (magic 0xffff) although the full FXSAVE image,
//   with the SSE registers, is written right behind it. Wine then keeps no SSE registers in the
//   exception's context, and a handler that continues execution resumes the program with SSE
//   registers as the handler's own code left them: an SSE copy interrupted by a watched page stores
//   the handler's text instead of its data.
//
// What it does: it wraps sigaction, and in front of each handler the program installs for a CPU
// signal it mends the frame as the kernel would have written it, from the signal, its code and the
// registers, before the program's handler runs. What the emulator did fill in is left as it is.
//
// When it can go: when the emulator writes both itself (a fix of the trap number was proposed to
// QEMU in August 2026). emulator/check-signal-frames.sh says so when the emulator alone gets them
// right.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stddef.h>
#include <stdint.h>
#include <ucontext.h>

#if !defined(__i386__)
#error "the signal-frame preload is for 32-bit x86 programs"
#endif

enum {
  kTrapDivide = 0,
  kTrapDebug = 1,
  kTrapBreakpoint = 3,
  kTrapOverflow = 4,
  kTrapInvalidOpcode = 6,
  kTrapProtection = 13,
  kTrapPageFault = 14,
  kTrapFpuError = 16,
  kTrapAlignment = 17,
  kTrapFlag = 0x100,
  kInt3 = 0xCC,
};

typedef int (*SigactionFunction)(int, const struct sigaction*, struct sigaction*);

// What the program asked for, per signal; the kernel holds our front handler instead.
static struct sigaction programAction[NSIG];
static volatile sig_atomic_t wrapped[NSIG];

static int IsCpuSignal(int signal) {
  return signal == SIGSEGV || signal == SIGBUS || signal == SIGILL || signal == SIGFPE || signal == SIGTRAP;
}

static int IsHandlerFunction(const struct sigaction* action) {
  if (action->sa_flags & SA_SIGINFO) return action->sa_sigaction != NULL;
  return action->sa_handler != SIG_DFL && action->sa_handler != SIG_IGN;
}

static greg_t TrapNumberFor(int signal, const siginfo_t* info, const mcontext_t* machine) {
  switch (signal) {
    case SIGSEGV:
      // The kernel sends SI_KERNEL for a general protection fault, a page fault's codes otherwise.
      return info->si_code == SI_KERNEL ? kTrapProtection : kTrapPageFault;
    case SIGBUS:
      return info->si_code == BUS_ADRALN ? kTrapAlignment : kTrapPageFault;
    case SIGILL:
      return kTrapInvalidOpcode;
    case SIGFPE:
      if (info->si_code == FPE_INTDIV) return kTrapDivide;
      if (info->si_code == FPE_INTOVF) return kTrapOverflow;
      return info->si_code >= FPE_FLTDIV && info->si_code <= FPE_FLTSUB ? kTrapFpuError : kTrapDivide;
    case SIGTRAP: {
      // A breakpoint leaves the instruction pointer just past its int3; a single step has the trap
      // flag set. The byte before the instruction pointer is read only within its own page.
      if (machine->gregs[REG_EFL] & kTrapFlag) return kTrapDebug;
      uintptr_t next = (uintptr_t)machine->gregs[REG_EIP];
      if ((next & 0xFFF) == 0) return kTrapDebug;
      return *(const unsigned char*)(next - 1) == kInt3 ? kTrapBreakpoint : kTrapDebug;
    }
    default:
      return -1;
  }
}

// The kernel's 32-bit floating-point frame: the legacy x87 image (112 bytes, its last word the
// "magic"), then the FXSAVE image.
enum {
  kMagicOffset = 110,
  kFxsaveOffset = 112,
  kFxsaveMxcsrMaskOffset = 28,
  kMagicLegacyOnly = 0xFFFF,
  kMagicFxsave = 0x0000,
};

// Marks the FXSAVE image as present when the emulator wrote one: its control word is the legacy
// image's, and its MXCSR mask is set (a processor that saves SSE state never leaves it zero).
static void MarkFxsaveImage(mcontext_t* machine) {
  unsigned char* state = (unsigned char*)machine->fpregs;
  if (state == NULL) return;
  uint16_t magic;
  __builtin_memcpy(&magic, state + kMagicOffset, sizeof magic);
  if (magic != kMagicLegacyOnly) return;
  uint16_t legacyControl, fxsaveControl;
  uint32_t mxcsrMask;
  __builtin_memcpy(&legacyControl, state, sizeof legacyControl);
  __builtin_memcpy(&fxsaveControl, state + kFxsaveOffset, sizeof fxsaveControl);
  __builtin_memcpy(&mxcsrMask, state + kFxsaveOffset + kFxsaveMxcsrMaskOffset, sizeof mxcsrMask);
  if (legacyControl != fxsaveControl || mxcsrMask == 0) return;
  magic = kMagicFxsave;
  __builtin_memcpy(state + kMagicOffset, &magic, sizeof magic);
}

static void FrontHandler(int signal, siginfo_t* info, void* context) {
  mcontext_t* machine = &((ucontext_t*)context)->uc_mcontext;
  if (machine->gregs[REG_TRAPNO] == -1) machine->gregs[REG_TRAPNO] = TrapNumberFor(signal, info, machine);
  MarkFxsaveImage(machine);
  const struct sigaction* action = &programAction[signal];
  if (action->sa_flags & SA_SIGINFO) {
    action->sa_sigaction(signal, info, context);
  } else {
    action->sa_handler(signal);
  }
}

static SigactionFunction RealSigaction(void) {
  static SigactionFunction real;
  if (real == NULL) real = (SigactionFunction)dlsym(RTLD_NEXT, "sigaction");
  return real;
}

int sigaction(int signal, const struct sigaction* action, struct sigaction* previous) {
  SigactionFunction real = RealSigaction();
  if (real == NULL) return -1;
  if (signal <= 0 || signal >= NSIG || !IsCpuSignal(signal)) return real(signal, action, previous);

  struct sigaction programPrevious = programAction[signal];
  int wasWrapped = wrapped[signal];
  int result;
  if (action != NULL && IsHandlerFunction(action)) {
    // Recorded before the front is installed, so that a signal in between finds a handler.
    programAction[signal] = *action;
    struct sigaction front = *action;
    front.sa_flags |= SA_SIGINFO;
    front.sa_sigaction = FrontHandler;
    result = real(signal, &front, previous);
  } else {
    result = real(signal, action, previous);
  }
  if (result != 0) {
    programAction[signal] = programPrevious;
    return result;
  }
  // The program sees its own handler, never the front.
  if (previous != NULL && wasWrapped) *previous = programPrevious;
  if (action != NULL) wrapped[signal] = IsHandlerFunction(action);
  return result;
}
