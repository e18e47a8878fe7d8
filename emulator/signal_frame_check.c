// A 32-bit Linux program that provokes each CPU exception the simulated game relies on and checks
// the signal frame its handler is given: the trap number (and, for a page fault, the write bit of
// the error code), and the floating-point state with the SSE registers that Wine restores when a
// handler continues. Natively the kernel writes them; under qemu-user only the signal-frame preload
// mends them. Prints one line per case and exits 1 when any is wrong.
#define _GNU_SOURCE
#include <setjmp.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

static sigjmp_buf resume;
static volatile int seenSignal;
static volatile long seenTrap;
static volatile long seenError;
static volatile unsigned seenMagic;
static volatile unsigned seenXmm0;

// The kernel's 32-bit floating-point frame: the legacy image ends with the magic (0 when the FXSAVE
// image follows), and the FXSAVE image holds xmm0 at 160.
enum { kMagicOffset = 110, kXmm0Offset = 112 + 160, kXmmPattern = 0x5EE5EA11u };

static void Record(int signal, siginfo_t* info, void* context) {
  (void)info;
  ucontext_t* uc = context;
  seenSignal = signal;
  seenTrap = (long)uc->uc_mcontext.gregs[REG_TRAPNO];
  seenError = (long)uc->uc_mcontext.gregs[REG_ERR];
  const unsigned char* state = (const unsigned char*)uc->uc_mcontext.fpregs;
  if (state != NULL) {
    seenMagic = *(const unsigned short*)(state + kMagicOffset);
    seenXmm0 = *(const unsigned*)(state + kXmm0Offset);
  }
  if (signal == SIGTRAP) {
    // Resume after the breakpoint or the stepped instruction, and step no further.
    uc->uc_mcontext.gregs[REG_EFL] &= ~0x100;
    return;
  }
  siglongjmp(resume, 1);
}

static int failures;

static void Expect(const char* what, int signal, long trap, int checkWrite, int write) {
  int ok = seenSignal == signal && seenTrap == trap && (!checkWrite || (((seenError & 2) != 0) == (write != 0)));
  printf("%s %s: signal %d trap %ld error %#lx (expected signal %d trap %ld%s)\n", ok ? "ok" : "WRONG", what,
         seenSignal, seenTrap, seenError, signal, trap,
         checkWrite ? (write ? ", write bit set" : ", write bit clear") : "");
  if (!ok) failures++;
  seenSignal = 0;
  seenTrap = -2;
  seenError = 0;
}

static void ExpectSseState(void) {
  int ok = seenMagic == 0 && seenXmm0 == kXmmPattern;
  printf("%s SSE registers in the frame of a write fault: magic %#x, xmm0 %#x (expected magic 0, xmm0 %#x)\n",
         ok ? "ok" : "WRONG", seenMagic, seenXmm0, kXmmPattern);
  if (!ok) failures++;
}

int main(void) {
  setvbuf(stdout, NULL, _IONBF, 0);
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_sigaction = Record;
  action.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  int signals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP};
  for (unsigned i = 0; i < sizeof signals / sizeof signals[0]; i++) sigaction(signals[i], &action, NULL);

  long page = sysconf(_SC_PAGESIZE);
  volatile char* readOnly = mmap(NULL, page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  volatile char* noAccess = mmap(NULL, page, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (readOnly == MAP_FAILED || noAccess == MAP_FAILED) {
    perror("mmap");
    return 2;
  }

  // The write comes from xmm0, as an SSE copy's would: its value must be in the frame.
  static const unsigned pattern[4] = {kXmmPattern, kXmmPattern, kXmmPattern, kXmmPattern};
  seenMagic = 0xFFFF;
  seenXmm0 = 0;
  if (!sigsetjmp(resume, 1))
    __asm__ volatile("movdqu %0, %%xmm0\n\tmovdqu %%xmm0, (%1)" ::"m"(pattern), "r"(readOnly) : "xmm0", "memory");
  ExpectSseState();
  Expect("write to a read-only page", SIGSEGV, 14, 1, 1);
  if (!sigsetjmp(resume, 1)) (void)noAccess[0];
  Expect("read of an inaccessible page", SIGSEGV, 14, 1, 0);
  if (!sigsetjmp(resume, 1)) __asm__ volatile("ud2");
  Expect("illegal instruction", SIGILL, 6, 0, 0);
  // Set the trap flag: the instruction after popf raises a single-step trap.
  __asm__ volatile("pushf\n\torl $0x100, (%%esp)\n\tpopf\n\tnop" ::: "memory", "cc");
  Expect("single step", SIGTRAP, 1, 0, 0);
  __asm__ volatile("int3");
  Expect("breakpoint", SIGTRAP, 3, 0, 0);
  // In assembly: the compiler turns a division by a known divisor into something else.
  if (!sigsetjmp(resume, 1)) __asm__ volatile("xorl %%edx, %%edx\n\tmovl $1, %%eax\n\tdivl %0" ::"r"(0) : "eax", "edx");
  Expect("integer divide by zero", SIGFPE, 0, 0, 0);

  // The program must see its own handler when it asks, not the preload's.
  struct sigaction current;
  sigaction(SIGSEGV, NULL, &current);
  int own = (current.sa_flags & SA_SIGINFO) && current.sa_sigaction == Record;
  printf("%s the program's own SIGSEGV handler is reported back\n", own ? "ok" : "WRONG");
  if (!own) failures++;
  return failures ? 1 : 0;
}
