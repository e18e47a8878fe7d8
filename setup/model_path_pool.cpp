#include "setup/model_path_pool.h"

#include <cstring>
#include <new>
#include <unordered_set>
#include <vector>

namespace rmf {
namespace {

// Texts are packed into blocks of this size; a longer text gets a block of its own.
constexpr std::size_t kBlockSize = 64 * 1024;
// What the C runtime's heap adds to each block it hands out, for the estimate.
constexpr std::size_t kHeapHeaderEstimate = 2 * sizeof(void*);

struct ModelPathPool {
  // Keys point into the blocks, which never move, so a lookup needs no allocation.
  std::unordered_set<std::string_view> texts;
  std::vector<char*> blocks;  // every block, reachable for leak checkers
  char* free = nullptr;       // the unused end of the newest packed block
  std::size_t freeSize = 0;
  std::size_t textBytes = 0;
  std::size_t blockBytes = 0;
};

// Made on first use and never deleted: the game may read the texts until the process ends.
ModelPathPool* g_pool = nullptr;

// Room for `size` bytes that never moves; throws std::bad_alloc with the pool unchanged. The room
// is only taken (by the caller moving `free`) once the text is in the lookup table.
char* Room(ModelPathPool& pool, std::size_t size) {
  if (size <= pool.freeSize) return pool.free;
  if (pool.blocks.size() == pool.blocks.capacity()) pool.blocks.reserve(2 * pool.blocks.size() + 4);
  const std::size_t blockSize = size > kBlockSize / 4 ? size : kBlockSize;
  char* block = new char[blockSize];
  pool.blocks.push_back(block);
  pool.blockBytes += blockSize;
  if (blockSize == kBlockSize) {
    pool.free = block;
    pool.freeSize = kBlockSize;
  }
  return block;
}

}  // namespace

const char* PooledModelPath(std::string_view text) noexcept {
  try {
    if (g_pool == nullptr) g_pool = new ModelPathPool();
    ModelPathPool& pool = *g_pool;
    if (const auto found = pool.texts.find(text); found != pool.texts.end()) return found->data();
    const std::size_t size = text.size() + 1;
    char* copy = Room(pool, size);
    if (!text.empty()) std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    pool.texts.insert(std::string_view(copy, text.size()));
    if (copy == pool.free) {
      pool.free += size;
      pool.freeSize -= size;
    }
    pool.textBytes += size;
    return copy;
  } catch (...) {  // std::bad_alloc: the pool is as it was
    return "";
  }
}

ModelPathPoolStats GetModelPathPoolStats() noexcept {
  ModelPathPoolStats stats;
  if (g_pool == nullptr) return stats;
  const ModelPathPool& pool = *g_pool;
  // A lookup node holds the next pointer, the key and its cached hash.
  constexpr std::size_t kNodeSize = sizeof(void*) + sizeof(std::string_view) + sizeof(std::size_t);
  stats.texts = pool.texts.size();
  stats.textBytes = pool.textBytes;
  stats.heldBytes = sizeof(ModelPathPool) + kHeapHeaderEstimate + pool.blockBytes +
                    pool.blocks.size() * kHeapHeaderEstimate + pool.blocks.capacity() * sizeof(char*) +
                    kHeapHeaderEstimate + pool.texts.size() * (kNodeSize + kHeapHeaderEstimate) +
                    pool.texts.bucket_count() * sizeof(void*) + kHeapHeaderEstimate;
  return stats;
}

}  // namespace rmf
