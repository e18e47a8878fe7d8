// The game's per-thread report flag: byte 0x2F8 of the game module's thread-local block, found
// through the thread environment block's TLS array (fs:[0x2C]) at the index in the game's cell.
// The game executable carries a real native TLS block of at least 0x400 bytes, so the loader gives
// every thread, including threads created later, its own copy.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rmf::sim {

// Reads the game executable's TLS directory and stores its index in the game's cell.
bool InstallThreadLocalIndex();

// Bytes in each thread's block (from the TLS directory); 0 when the executable has none.
std::size_t ThreadLocalBlockSize();

// The calling thread's block and flag, found the way the game finds them.
std::uint8_t* ThreadLocalBlock();
std::uint8_t* ReportFlagAddress();
void SetReportFlag(bool on);

}  // namespace rmf::sim
