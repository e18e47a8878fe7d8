#include "sim/fixed_strings.h"

#include <mutex>
#include <set>
#include <string>

namespace rmf::sim {
namespace {
std::mutex g_mutex;
std::set<std::string>& Pool() {
  static auto* pool = new std::set<std::string>();  // node-based: pooled copies never move
  return *pool;
}
}  // namespace

std::uint32_t PooledStringHandle(const char* text) {
  if (text == nullptr) return 0;
  std::lock_guard lock(g_mutex);
  const std::string& pooled = *Pool().insert(text).first;
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(pooled.c_str()));
}

const char* PooledStringText(std::uint32_t handle) {
  std::lock_guard lock(g_mutex);
  for (const std::string& s : Pool()) {
    if (reinterpret_cast<std::uintptr_t>(s.c_str()) == handle) return s.c_str();
  }
  return nullptr;
}

std::uint32_t* RMF_SIM_THISCALL ConstructFixedString(std::uint32_t* slot, const char* text) {
  if (slot != nullptr) *slot = PooledStringHandle(text);
  return slot;
}

}  // namespace rmf::sim
