// A structured-exception frame around one call. The game's heap raises an exception of the
// game's own runtime when it cannot allocate; a GCC-built catch (...) does not see it.
#include "host/compiler.h"

#if defined(_MSC_VER)
#include <windows.h>

namespace rmf::compiler {
bool GuardedCall(void (*fn)(void*), void* context) noexcept {
  __try {
    fn(context);
    return true;
  } __except (EXCEPTION_EXECUTE_HANDLER) {
    return false;
  }
}
}  // namespace rmf::compiler

#else

extern "C" int RmfGuardedCallAsm(void (*fn)(void*), void* context);

// The frame registered on fs:[0] is [previous][handler][edi][esi][ebx][ebp]. On an exception the
// handler first unwinds every frame above ours (RtlUnwind), then jumps to the recovery label with
// ESP at our record and EBP at our saved frame pointer; the exit path unlinks the record.
// fn must not throw C++ exceptions: they cannot unwind through this frame.
__asm__(
    ".text\n"
    ".globl _RmfGuardedCallAsm\n"
    "_RmfGuardedCallAsm:\n"
    "  pushl %ebp\n"
    "  movl %esp, %ebp\n"
    "  pushl %ebx\n"
    "  pushl %esi\n"
    "  pushl %edi\n"
    "  pushl $_RmfGuardedCallHandler\n"
    "  pushl %fs:0\n"
    "  movl %esp, %fs:0\n"
    "  pushl 12(%ebp)\n"
    "  call *8(%ebp)\n"
    "  addl $4, %esp\n"
    "  movl $1, %eax\n"
    "Lrmf_guard_exit:\n"
    "  popl %ecx\n"
    "  movl %ecx, %fs:0\n"
    "  addl $4, %esp\n"
    "  popl %edi\n"
    "  popl %esi\n"
    "  popl %ebx\n"
    "  popl %ebp\n"
    "  ret\n"
    "Lrmf_guard_recover:\n"
    "  xorl %eax, %eax\n"
    "  jmp Lrmf_guard_exit\n"
    // cdecl (EXCEPTION_RECORD*, frame, CONTEXT*, dispatcher context) -> disposition
    "_RmfGuardedCallHandler:\n"
    "  movl 4(%esp), %eax\n"
    "  testl $6, 4(%eax)\n"  // unwinding or exit-unwinding: nothing to do here
    "  jnz Lrmf_continue_search\n"
    "  pushl %ebx\n"
    "  pushl %esi\n"
    "  pushl %edi\n"
    "  pushl %ebp\n"
    "  pushl $0\n"
    "  pushl 24(%esp)\n"  // exception record
    "  pushl $Lrmf_unwound\n"
    "  pushl 36(%esp)\n"  // our frame
    "  call _RtlUnwind@16\n"
    "Lrmf_unwound:\n"
    // Resume in our frame as an __except block does, never returning to the dispatcher: the
    // game's exception is non-continuable.
    "  movl 24(%esp), %edx\n"  // our frame, behind the four saved registers and the return address
    "  movl %edx, %esp\n"
    "  leal 20(%edx), %ebp\n"
    "  jmp Lrmf_guard_recover\n"
    "Lrmf_continue_search:\n"
    "  movl $1, %eax\n"
    "  ret\n");

namespace rmf::compiler {
bool GuardedCall(void (*fn)(void*), void* context) noexcept { return RmfGuardedCallAsm(fn, context) != 0; }
}  // namespace rmf::compiler

#endif
