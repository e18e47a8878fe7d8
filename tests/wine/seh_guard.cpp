/*
 * Calls a function under a hand-built x86 exception registration and hands back what it raised.
 * The two C++ entry points put a RaisedException on their stack and pass its address to the
 * assembly routine, which stores it in the registration, where the handler finds it and fills it
 * in. A normal return leaves the record as it was passed. The skipUnwinding word travels the other
 * way: it has to be set before the call, because the handler reads it to decide whether to call
 * RtlUnwind.
 */
#include "tests/wine/seh_guard.h"

#include <cstddef>

namespace rmf::test {

// The assembly addresses the record by bare numbers, such as 12(%ecx) for parameterCount, so a
// moved field must stop the build instead of corrupting the result.
static_assert(offsetof(RaisedException, code) == 4 && offsetof(RaisedException, flags) == 8);
static_assert(offsetof(RaisedException, parameterCount) == 12 && offsetof(RaisedException, parameters) == 16);
static_assert(offsetof(RaisedException, skipUnwinding) == 32);

// Returns 0 after a normal return of fn and 1 after an exception; both callers ignore it, since
// raised says the same.
extern "C" int RmfTestGuardAsm(void (*fn)(void*), void* context, RaisedException* result);

// Registration on fs:[0]: [previous][handler][saved EBP][result*]. The handler copies the
// exception record, unwinds the frames above ours with RtlUnwind and resumes at the recovery label
// itself (it never returns to the dispatcher, which refuses to continue a non-continuable
// exception).
__asm__(
    ".text\n"
    ".globl _RmfTestGuardAsm\n"
    "_RmfTestGuardAsm:\n"
    "  pushl %ebp\n"
    "  movl %esp, %ebp\n"
    "  pushl %ebx\n"
    "  pushl %esi\n"
    "  pushl %edi\n"
    "  pushl 16(%ebp)\n"
    "  pushl %ebp\n"
    "  pushl $_RmfTestGuardHandler\n"
    "  pushl %fs:0\n"
    "  movl %esp, %fs:0\n"
    "  pushl 12(%ebp)\n"
    "  call *8(%ebp)\n"
    "  addl $4, %esp\n"
    "  xorl %eax, %eax\n"
    "Lrmftest_exit:\n"
    "  popl %ecx\n"
    "  movl %ecx, %fs:0\n"
    "  addl $12, %esp\n"
    "  popl %edi\n"
    "  popl %esi\n"
    "  popl %ebx\n"
    "  popl %ebp\n"
    "  ret\n"
    "Lrmftest_recover:\n"
    "  movl $1, %eax\n"
    "  jmp Lrmftest_exit\n"
    "_RmfTestGuardHandler:\n"
    "  movl 4(%esp), %eax\n"
    "  testl $6, 4(%eax)\n"
    "  jnz Lrmftest_search\n"
    "  movl 8(%esp), %edx\n"
    "  movl 12(%edx), %ecx\n"
    "  movl $1, 0(%ecx)\n"
    "  movl 0(%eax), %ebx\n"
    "  movl %ebx, 4(%ecx)\n"
    "  movl 4(%eax), %ebx\n"
    "  movl %ebx, 8(%ecx)\n"
    "  movl 16(%eax), %ebx\n"
    "  movl %ebx, 12(%ecx)\n"
    "  movl 20(%eax), %ebx\n"
    "  movl %ebx, 16(%ecx)\n"
    "  movl 24(%eax), %ebx\n"
    "  movl %ebx, 20(%ecx)\n"
    "  movl 28(%eax), %ebx\n"
    "  movl %ebx, 24(%ecx)\n"
    "  movl 32(%eax), %ebx\n"
    "  movl %ebx, 28(%ecx)\n"
    "  cmpl $0, 32(%ecx)\n"
    "  jne Lrmftest_resume\n"
    "  pushl $0\n"
    "  pushl %eax\n"
    "  pushl $0\n"
    "  pushl %edx\n"
    "  call _RtlUnwind@16\n"
    "Lrmftest_resume:\n"
    "  movl 8(%esp), %edx\n"
    "  movl %edx, %esp\n"
    "  movl 8(%edx), %ebp\n"
    "  jmp Lrmftest_recover\n"
    "Lrmftest_search:\n"
    "  movl $1, %eax\n"
    "  ret\n");

RaisedException RunGuarded(void (*fn)(void*), void* context) {
  RaisedException result;
  RmfTestGuardAsm(fn, context, &result);
  return result;
}

RaisedException RunGuardedWithoutUnwinding(void (*fn)(void*), void* context) {
  RaisedException result;
  result.skipUnwinding = 1;
  RmfTestGuardAsm(fn, context, &result);
  return result;
}

}  // namespace rmf::test
