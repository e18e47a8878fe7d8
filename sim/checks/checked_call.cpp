#include "sim/checks/checked_call.h"

#include <cstddef>
#include <initializer_list>

namespace rmf::sim {

static_assert(offsetof(CheckedCall, self) == 4 && offsetof(CheckedCall, argumentCount) == 8);
static_assert(offsetof(CheckedCall, arguments) == 12 && offsetof(CheckedCall, calleeCleans) == 44);
static_assert(offsetof(CheckedCall, status) == 48 && offsetof(CheckedCall, eax) == 52);

extern "C" std::uint32_t RmfSimCallChecked(CheckedCall* call);

// Pushes the arguments right to left, loads ECX, fills EBX/ESI/EDI with sentinels, calls, then
// compares ESP with where the calling form must leave it and looks at the direction flag and the
// x87 register stack.
__asm__(
    ".text\n"
    ".globl _RmfSimCallChecked\n"
    "_RmfSimCallChecked:\n"
    "  pushl %ebp\n"
    "  movl %esp, %ebp\n"
    "  pushl %ebx\n"
    "  pushl %esi\n"
    "  pushl %edi\n"
    "  movl 8(%ebp), %edx\n"
    "  movl 8(%edx), %ecx\n"
    "Lrmfsim_push:\n"
    "  testl %ecx, %ecx\n"
    "  jz Lrmfsim_call\n"
    "  pushl 8(%edx,%ecx,4)\n"
    "  decl %ecx\n"
    "  jmp Lrmfsim_push\n"
    "Lrmfsim_call:\n"
    "  movl 4(%edx), %ecx\n"
    "  movl (%edx), %eax\n"
    "  movl $0xB0B0B0B0, %ebx\n"
    "  movl $0x51515151, %esi\n"
    "  movl $0xD1D1D1D1, %edi\n"
    "  call *%eax\n"
    "  movl 8(%ebp), %edx\n"
    "  movl %eax, 52(%edx)\n"
    "  xorl %ecx, %ecx\n"
    "  cmpl $0xB0B0B0B0, %ebx\n"
    "  jne Lrmfsim_clobbered\n"
    "  cmpl $0x51515151, %esi\n"
    "  jne Lrmfsim_clobbered\n"
    "  cmpl $0xD1D1D1D1, %edi\n"
    "  je Lrmfsim_stack\n"
    "Lrmfsim_clobbered:\n"
    "  orl $2, %ecx\n"
    "Lrmfsim_stack:\n"
    "  leal -12(%ebp), %eax\n"
    "  cmpl $0, 44(%edx)\n"
    "  jne Lrmfsim_compare\n"
    "  movl 8(%edx), %ebx\n"
    "  shll $2, %ebx\n"
    "  subl %ebx, %eax\n"
    "Lrmfsim_compare:\n"
    "  cmpl %eax, %esp\n"
    "  je Lrmfsim_flags\n"
    "  orl $1, %ecx\n"
    // The direction flag must be clear on return; clear it for the caller either way.
    "Lrmfsim_flags:\n"
    "  pushfl\n"
    "  popl %eax\n"
    "  testl $0x400, %eax\n"
    "  jz Lrmfsim_x87\n"
    "  orl $4, %ecx\n"
    "  cld\n"
    // The x87 register stack must be empty on return (nothing here returns a float): every tag
    // empty. The environment is written back with every tag empty, which keeps the control word.
    "Lrmfsim_x87:\n"
    "  subl $28, %esp\n"
    "  fnstenv (%esp)\n"
    "  movl 8(%esp), %eax\n"
    "  andl $0xFFFF, %eax\n"
    "  cmpl $0xFFFF, %eax\n"
    "  je Lrmfsim_x87_done\n"
    "  orl $8, %ecx\n"
    "  movl $0xFFFF, 8(%esp)\n"
    "Lrmfsim_x87_done:\n"
    "  fldenv (%esp)\n"
    "  addl $28, %esp\n"
    "Lrmfsim_done:\n"
    "  movl %ecx, 48(%edx)\n"
    "  movl 52(%edx), %eax\n"
    "  leal -12(%ebp), %esp\n"
    "  popl %edi\n"
    "  popl %esi\n"
    "  popl %ebx\n"
    "  popl %ebp\n"
    "  ret\n");

std::uint32_t CallChecked(CheckedCall& call) { return RmfSimCallChecked(&call); }

namespace {
CheckedCall MakeCall(std::uintptr_t function, void* self, std::initializer_list<std::uint32_t> arguments,
                     bool calleeCleans) {
  CheckedCall call;
  call.function = function;
  call.self = self;
  call.calleeCleans = calleeCleans ? 1 : 0;
  for (std::uint32_t argument : arguments) {
    if (call.argumentCount < 8) call.arguments[call.argumentCount++] = argument;
  }
  return call;
}
}  // namespace

CheckedCall CdeclCall(std::uintptr_t function, std::initializer_list<std::uint32_t> arguments) {
  return MakeCall(function, nullptr, arguments, false);
}

CheckedCall ThiscallCall(std::uintptr_t function, void* self, std::initializer_list<std::uint32_t> arguments) {
  return MakeCall(function, self, arguments, true);
}

}  // namespace rmf::sim
