// The code patch never leaves a half-written jump: when a protection cannot be changed, nothing is
// written and what was changed is changed back.
#include <gtest/gtest.h>

#include <windows.h>

#include <array>
#include <cstring>

#include "host/code_patch.h"

namespace rmf::test {
namespace {

// Two pages, the second reserved but not committed: VirtualProtect fails on any range reaching it.
class PageEdge {
 public:
  PageEdge() {
    base_ = static_cast<std::uint8_t*>(VirtualAlloc(nullptr, 2 * kPage, MEM_RESERVE, PAGE_NOACCESS));
    VirtualAlloc(base_, kPage, MEM_COMMIT, PAGE_READWRITE);
    std::memset(base_, 0x90, kPage);
    DWORD old = 0;
    VirtualProtect(base_, kPage, PAGE_EXECUTE_READ, &old);
  }
  ~PageEdge() { VirtualFree(base_, 0, MEM_RELEASE); }
  std::uintptr_t BytesBeforeEdge(std::size_t n) const { return reinterpret_cast<std::uintptr_t>(base_ + kPage - n); }
  DWORD Protection() const {
    MEMORY_BASIC_INFORMATION info{};
    VirtualQuery(base_, &info, sizeof(info));
    return info.Protect;
  }

  static constexpr std::size_t kPage = 0x1000;

 private:
  std::uint8_t* base_ = nullptr;
};

std::array<std::uint8_t, 4> Bytes(std::uintptr_t at) {
  std::array<std::uint8_t, 4> bytes{};
  std::memcpy(bytes.data(), reinterpret_cast<const void*>(at), bytes.size());
  return bytes;
}

TEST(CodePatch, NothingIsWrittenWhenEitherRangeCannotBeMadeWritable) {
  // Four bytes before the edge: the opcode's range can change, the displacement's cannot.
  // Two bytes before: already the opcode's range cannot.
  for (const std::size_t before : {std::size_t{4}, std::size_t{2}}) {
    PageEdge edge;
    const std::uintptr_t target = edge.BytesBeforeEdge(before);
    const auto original = Bytes(edge.BytesBeforeEdge(4));
    EXPECT_FALSE(WriteJump(target, reinterpret_cast<const void*>(0x10000000)));
    EXPECT_EQ(Bytes(edge.BytesBeforeEdge(4)), original) << before;
    EXPECT_EQ(edge.Protection(), static_cast<DWORD>(PAGE_EXECUTE_READ)) << before;
  }
}

TEST(CodePatch, WritesTheJumpAndRestoresTheProtection) {
  PageEdge edge;
  const std::uintptr_t target = edge.BytesBeforeEdge(64);
  ASSERT_TRUE(WriteJump(target, reinterpret_cast<const void*>(target + 0x1234)));
  std::uint8_t code[5];
  std::memcpy(code, reinterpret_cast<const void*>(target), 5);
  std::int32_t displacement = 0;
  std::memcpy(&displacement, code + 1, 4);
  EXPECT_EQ(code[0], 0xE9);
  EXPECT_EQ(displacement, 0x1234 - 5);
  EXPECT_EQ(edge.Protection(), static_cast<DWORD>(PAGE_EXECUTE_READ));
}

}  // namespace
}  // namespace rmf::test
