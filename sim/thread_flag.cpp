/*
 * Gives the simulator access to the per-thread report flag in the executable's own TLS block.
 * InstallThreadLocalIndex must succeed first, because the block lookup uses the index it stores in
 * the game's cell.
 */
#include "sim/thread_flag.h"

#include <windows.h>

#include "sim/addresses.h"

namespace rmf::sim {
namespace {

const IMAGE_TLS_DIRECTORY32* GameTlsDirectory() {
  auto* base = reinterpret_cast<const std::uint8_t*>(GetModuleHandleA(nullptr));
  if (base == nullptr) return nullptr;
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& entry = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_TLS];
  if (entry.VirtualAddress == 0 || entry.Size < sizeof(IMAGE_TLS_DIRECTORY32)) return nullptr;
  // The directory entry holds an offset from the image base, unlike the addresses inside the TLS
  // directory, which are absolute.
  return reinterpret_cast<const IMAGE_TLS_DIRECTORY32*>(base + entry.VirtualAddress);
}

std::uint32_t& IndexCell() { return *reinterpret_cast<std::uint32_t*>(addr::kThreadLocalIndexCell); }

}  // namespace

bool InstallThreadLocalIndex() {
  const IMAGE_TLS_DIRECTORY32* tls = GameTlsDirectory();
  if (tls == nullptr || tls->AddressOfIndex == 0) return false;
  IndexCell() = *reinterpret_cast<const std::uint32_t*>(static_cast<std::uintptr_t>(tls->AddressOfIndex));
  // The flag's own byte must lie inside the block: with the flag at 0x2F8, a size of 0x2F8 fails
  // and 0x2F9 passes.
  return ThreadLocalBlockSize() > addr::kReportFlagOffset;
}

std::size_t ThreadLocalBlockSize() {
  const IMAGE_TLS_DIRECTORY32* tls = GameTlsDirectory();
  if (tls == nullptr) return 0;
  // The block is the initialised data followed by the zero-filled part, which is not stored in the
  // raw data.
  return tls->EndAddressOfRawData - tls->StartAddressOfRawData + tls->SizeOfZeroFill;
}

std::uint8_t* ThreadLocalBlock() {
  void** array = nullptr;
  __asm__ volatile("movl %%fs:0x2C, %0" : "=r"(array));
  if (array == nullptr) return nullptr;
  return static_cast<std::uint8_t*>(array[IndexCell()]);
}

// The address belongs to the calling thread's block, so each thread must ask for its own.
std::uint8_t* ReportFlagAddress() {
  std::uint8_t* block = ThreadLocalBlock();
  return block == nullptr ? nullptr : block + addr::kReportFlagOffset;
}

void SetReportFlag(bool on) {
  if (std::uint8_t* flag = ReportFlagAddress()) *flag = on ? 1 : 0;
}

}  // namespace rmf::sim
