// The pool of model path texts handed to the game: one lasting, unmoving copy per distinct text,
// no allocation for a text already pooled, and never a dangling pointer when memory runs out. A
// replaced operator new counts allocations and fails one on demand; it lives in a test binary of
// its own so that the other native tests keep the sanitizer's own operator new.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "setup/model_path_pool.h"

namespace {

std::size_t g_allocations = 0;
std::size_t g_failAt = 0;  // the allocation number that fails; 0: none

}  // namespace

void* operator new(std::size_t size) {
  ++g_allocations;
  if (g_failAt != 0 && g_allocations == g_failAt) throw std::bad_alloc();
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }

namespace rmf {
namespace {

struct Pooled {
  const char* text;
  bool allocationFailed;
  std::size_t allocations;
};

// Pools `text` with the n-th allocation from now failing (0: none fails).
Pooled PoolWithFailure(const std::string& text, std::size_t failNth = 0) {
  const std::size_t before = g_allocations;
  g_failAt = failNth == 0 ? 0 : before + failNth;
  const char* pooled = PooledModelPath(text);
  g_failAt = 0;
  const std::size_t made = g_allocations - before;
  return {pooled, failNth != 0 && made >= failNth, made};
}

std::string Numbered(const char* prefix, std::size_t i) { return prefix + std::to_string(i) + "\\piece_1.nif"; }

TEST(ModelPathPool, EqualTextsShareOneLastingCopyAndALookupAllocatesNothing) {
  const std::string path = "small\\armor\\iron\\cuirass_0.nif";
  const ModelPathPoolStats before = GetModelPathPoolStats();
  const char* first = PooledModelPath(path);
  EXPECT_STREQ(first, path.c_str());
  EXPECT_NE(first, path.c_str());
  const Pooled again = PoolWithFailure(std::string(path));
  EXPECT_EQ(again.text, first);
  EXPECT_EQ(again.allocations, 0u) << "a text already pooled is found without allocating";
  EXPECT_STREQ(PooledModelPath(""), "");
  EXPECT_NE(PooledModelPath("small\\armor\\iron\\cuirass_1.nif"), first);

  // Many more texts, some longer than a packed block holds: nothing handed out earlier moves.
  std::vector<const char*> handedOut;
  for (std::size_t i = 0; i < 20000; ++i) {
    const std::string text = i % 1000 == 0 ? std::string(40000 + i, 'x') : Numbered("sets\\set", i);
    handedOut.push_back(PooledModelPath(text));
  }
  EXPECT_STREQ(first, path.c_str());
  for (std::size_t i = 0; i < handedOut.size(); i += 997) {
    if (i % 1000 != 0) EXPECT_STREQ(handedOut[i], Numbered("sets\\set", i).c_str());
  }
  EXPECT_EQ(PooledModelPath(Numbered("sets\\set", 1)), handedOut[1]);

  const ModelPathPoolStats after = GetModelPathPoolStats();
  EXPECT_EQ(after.texts - before.texts, 3u + 20000u);
  EXPECT_GT(after.textBytes - before.textBytes, 20 * 40000u);
  EXPECT_GT(after.heldBytes, after.textBytes + after.texts * sizeof(std::string_view));
}

// Every allocation of a new text fails in turn, for a short text (the first one also makes the
// pool, when this runs first in its process) and for one longer than any block: the empty static
// text comes back, and the pool stays whole.
TEST(ModelPathPool, AFailedAllocationGivesTheEmptyTextAndLeavesThePoolWhole) {
  const std::string kept = "kept\\before_0.nif";
  const char* keptCopy = nullptr;
  std::size_t failures = 0;
  for (const std::size_t padding : {std::size_t{0}, std::size_t{100000}}) {
    for (std::size_t n = 1;; ++n) {
      SCOPED_TRACE("padding " + std::to_string(padding) + ", allocation " + std::to_string(n) + " fails");
      const std::string text = Numbered("failing\\set", padding + n) + std::string(padding, 'y');
      const Pooled pooled = PoolWithFailure(text, n);
      if (!pooled.allocationFailed) {
        EXPECT_STREQ(pooled.text, text.c_str());
        break;
      }
      ++failures;
      ASSERT_NE(pooled.text, nullptr);
      EXPECT_STREQ(pooled.text, "");
      // The same text pools once memory is back, and earlier texts are untouched.
      EXPECT_STREQ(PooledModelPath(text), text.c_str());
      if (keptCopy == nullptr) keptCopy = PooledModelPath(kept);
      EXPECT_EQ(PooledModelPath(kept), keptCopy);
      EXPECT_STREQ(keptCopy, kept.c_str());
    }
  }
  EXPECT_GE(failures, 3u) << "room, a block and a lookup entry at least";
}

}  // namespace
}  // namespace rmf
