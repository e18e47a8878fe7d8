/*
 * Keeps the simulated game's objects in one process-wide set of tables, guarded by a single mutex.
 * NewGameObject hands out storage only; an object is known to the lookups once RegisterForm or
 * RegisterCreatedForm has entered it, and can then be found by address, by form ID or by kind.
 * ResetRegistry empties the tables and leaves the objects themselves alone, so pointers from
 * before a reset become unknown ones.
 */
#include "sim/object_registry.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

#include "sim/checks/page_heap.h"

namespace rmf::sim {
namespace {

// The start of every created form's name, which no form ID's name ("0x...") has.
constexpr std::string_view kCreatedPrefix = "new ";

struct ObjectInfo {
  ObjectKind kind;
  std::string name;
};

struct Registry {
  std::mutex mutex;
  std::map<const void*, ObjectInfo> objects;
  std::map<std::uint32_t, void*> byId;
  std::vector<CreatedForm> created;
  std::map<ObjectKind, int> createdCount;
  // The objects map sorts by address, so this list alone holds the order of registration. An
  // address enters it once.
  std::vector<std::pair<void*, ObjectKind>> order;
};

Registry& State() {
  static auto* registry = new Registry();  // never destroyed: plugin threads may outlive main
  return *registry;
}

}  // namespace

const char* KindName(ObjectKind kind) {
  switch (kind) {
    case ObjectKind::Form:
      return "form";
    case ObjectKind::Keyword:
      return "keyword";
    case ObjectKind::Race:
      return "race";
    case ObjectKind::List:
      return "list";
    case ObjectKind::Armor:
      return "armor";
    case ObjectKind::Addon:
      return "addon";
    case ObjectKind::ListReferrer:
      return "collected form";
  }
  return "?";
}

std::string CreatedFormName(ObjectKind kind, int ordinal) {
  return std::string(kCreatedPrefix) + KindName(kind) + " #" + std::to_string(ordinal);
}

bool IsCreatedFormName(std::string_view name) { return name.starts_with(kCreatedPrefix); }

// Matching up to the number sign makes "new addon #3" an Addon name and no other kind's, whatever
// ordinal follows.
bool IsCreatedFormName(std::string_view name, ObjectKind kind) {
  const std::string prefix = std::string(kCreatedPrefix) + KindName(kind) + " #";
  return name.starts_with(prefix);
}

void* NewGameObject(std::size_t size) {
  void* object = PageHeapOn() ? PageAllocate(size) : std::calloc(1, size);
  if (object == nullptr) {
    // The game dies when it cannot make its objects; a run that needs this many should turn the
    // page heap off.
    std::fprintf(stderr, "the simulated game cannot make an object of %u bytes (page heap: %u blocks so far)\n",
                 static_cast<unsigned>(size), static_cast<unsigned>(PageHeapBlockCount()));
    std::abort();
  }
  return object;
}

std::string FormIdText(std::uint32_t formId) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(formId));
  return text;
}

std::uint32_t FormIdOfName(const std::string& name) {
  char* end = nullptr;
  const unsigned long value = std::strtoul(name.c_str(), &end, 16);
  // The whole name must parse: "0x05001D8A" gives 0x05001D8A, while "new addon #3" stops at its
  // first letter and gives 0. An empty name needs its own test, as strtoul then leaves end on the
  // terminating NUL.
  return !name.empty() && end != nullptr && *end == '\0' ? static_cast<std::uint32_t>(value) : 0;
}

void RegisterForm(void* form, ObjectKind kind, std::uint32_t formId) {
  Registry& r = State();
  std::lock_guard lock(r.mutex);
  // This test must come before the assignment below, which enters the address and would make the
  // find succeed every time.
  if (r.objects.find(form) == r.objects.end()) r.order.emplace_back(form, kind);
  r.objects[form] = ObjectInfo{kind, FormIdText(formId)};
  r.byId[formId] = form;
}

const CreatedForm& RegisterCreatedForm(void* form, ObjectKind kind, std::uint32_t formId) {
  Registry& r = State();
  std::lock_guard lock(r.mutex);
  // A kind's count starts at zero, so its first form is #1; forms of other kinds do not move it.
  const int ordinal = ++r.createdCount[kind];
  std::string name = CreatedFormName(kind, ordinal);
  if (r.objects.find(form) == r.objects.end()) r.order.emplace_back(form, kind);
  r.objects[form] = ObjectInfo{kind, name};
  r.byId[formId] = form;
  r.created.push_back(CreatedForm{form, kind, name});
  // The reference points into the vector: use it before the next created form is registered or the
  // registry is reset.
  return r.created.back();
}

std::vector<CreatedForm> CreatedForms() {
  Registry& r = State();
  std::lock_guard lock(r.mutex);
  return r.created;
}

std::optional<ObjectKind> KindOf(const void* object) {
  Registry& r = State();
  std::lock_guard lock(r.mutex);
  auto it = r.objects.find(object);
  if (it == r.objects.end()) return std::nullopt;
  return it->second.kind;
}

// Returns a copy, so a caller can walk the forms without holding the lock.
std::vector<void*> FormsOfKind(ObjectKind kind) {
  Registry& r = State();
  std::lock_guard lock(r.mutex);
  std::vector<void*> forms;
  for (const auto& [form, formKind] : r.order) {
    if (formKind == kind) forms.push_back(form);
  }
  return forms;
}

void* FindFormById(std::uint32_t formId) {
  Registry& r = State();
  std::lock_guard lock(r.mutex);
  auto it = r.byId.find(formId);
  return it == r.byId.end() ? nullptr : it->second;
}

std::string NameOf(const void* object) {
  if (object == nullptr) return "null";
  Registry& r = State();
  std::lock_guard lock(r.mutex);
  auto it = r.objects.find(object);
  if (it != r.objects.end()) return it->second.name;
  char text[32];
  std::snprintf(text, sizeof text, "unknown %p", object);
  return text;
}

void ResetRegistry() {
  Registry& r = State();
  std::lock_guard lock(r.mutex);
  r.objects.clear();
  r.byId.clear();
  r.created.clear();
  r.createdCount.clear();
  r.order.clear();
}

}  // namespace rmf::sim
