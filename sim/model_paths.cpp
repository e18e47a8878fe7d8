#include "sim/model_paths.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sim/checks/diagnostics.h"
#include "sim/checks/game_code.h"
#include "sim/object_registry.h"

RMF_SIM_THISCALL_BEGIN

namespace rmf::sim {
namespace {

std::atomic<ModelPathMode> g_mode{ModelPathMode::Copy};

// A freed text need not end where it did: read a little past its old end before giving up.
constexpr std::size_t kReadPastEnd = 64;

std::uint32_t Checksum(std::string_view text) {
  std::uint32_t hash = 2166136261u;  // FNV-1a
  for (const char c : text) hash = (hash ^ static_cast<std::uint8_t>(c)) * 16777619u;
  return hash;
}

bool IsReadable(const MEMORY_BASIC_INFORMATION& info) {
  constexpr DWORD kReadable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                              PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
  return info.State == MEM_COMMIT && (info.Protect & kReadable) != 0 && (info.Protect & PAGE_GUARD) == 0;
}

struct KeptText {
  std::string text;
  bool terminated = false;  // a NUL came before the limit and before unreadable memory
};

// Reads the text at a kept pointer without faulting: the memory may have been released.
KeptText ReadKept(const char* at, std::size_t limit) {
  KeptText kept;
  const char* readableEnd = at;
  for (const char* p = at; static_cast<std::size_t>(p - at) < limit; ++p) {
    if (p >= readableEnd) {
      MEMORY_BASIC_INFORMATION info{};
      if (VirtualQuery(p, &info, sizeof info) == 0 || !IsReadable(info)) return kept;
      readableEnd = static_cast<const char*>(info.BaseAddress) + info.RegionSize;
    }
    if (*p == '\0') {
      kept.terminated = true;
      return kept;
    }
    kept.text += *p;
  }
  return kept;
}

std::string Printable(std::string_view text) {
  std::string printable;
  for (const char c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      printable += c;
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      printable += escaped;
    }
  }
  return printable;
}

// The text behind a kept pointer as it is now; a text that is not what was handed over is reported.
// Each change is reported once: the record then remembers the text as it found it.
std::string CheckedKeptText(const ModelRecord& record) {
  const KeptText now = ReadKept(record.path, record.keptSize + kReadPastEnd);
  const std::uint32_t checksum = Checksum(now.text);
  if (!now.terminated || now.text.size() + 1 != record.keptSize || checksum != record.keptChecksum) {
    auto& bookkeeping = const_cast<ModelRecord&>(record);
    bookkeeping.keptSize = static_cast<std::uint32_t>(now.text.size() + 1);
    bookkeeping.keptChecksum = checksum;
    char where[16];
    std::snprintf(where, sizeof where, "0x%08X", static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(record.path)));
    RecordDiagnostic(std::string("model path text at ") + where +
                     " changed after the game kept its pointer (freed or overwritten by its owner): now \"" +
                     Printable(now.text) + (now.terminated ? "\"" : "\" and no end in readable memory"));
  }
  return now.text;
}

}  // namespace

void SetModelPathMode(ModelPathMode mode) { g_mode = mode; }
ModelPathMode GetModelPathMode() { return g_mode.load(); }

std::optional<ModelPathMode> ModelPathModeNamed(std::string_view name) {
  if (name == "copy") return ModelPathMode::Copy;
  if (name == "keepPointer") return ModelPathMode::KeepPointer;
  return std::nullopt;
}

const char* RMF_SIM_THISCALL ModelGetPath(const ModelRecord* self) {
  const GameCodeScope game;
  if (self->path == nullptr) return "";
  if (self->keptSize != 0) CheckedKeptText(*self);
  return self->path;
}

void RMF_SIM_THISCALL ModelSetPath(ModelRecord* self, const char* text) {
  const GameCodeScope game;
  if (text == nullptr) {
    RecordDiagnostic("model path set from a null text");
    text = "";
  }
  const std::size_t size = std::strlen(text) + 1;
  if (g_mode == ModelPathMode::KeepPointer) {
    self->path = const_cast<char*>(text);
    self->keptSize = static_cast<std::uint32_t>(size);
    self->keptChecksum = Checksum(std::string_view(text, size - 1));
    return;
  }
  // The game's own copy: the caller may release its text afterwards. A previous copy is left to
  // the process, as a reader may hold it.
  auto* copy = static_cast<char*>(std::malloc(size));
  std::memcpy(copy, text, size);
  self->path = copy;
  self->keptSize = 0;
  self->keptChecksum = 0;
}

std::string ModelPath(const ModelRecord& record) {
  if (record.path == nullptr) return "";
  return record.keptSize != 0 ? CheckedKeptText(record) : std::string(record.path);
}

void CheckKeptModelPaths() {
  for (void* addon : FormsOfKind(ObjectKind::Addon))
    for (const ModelRecord& record : static_cast<ArmorAddonForm*>(addon)->models) ModelPath(record);
}

}  // namespace rmf::sim

RMF_SIM_THISCALL_END
