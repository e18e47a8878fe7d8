// Every game object the simulator made since the last reset: what kind it is, its form ID and the
// name the dump gives it. Objects are never freed (a detached thread of an earlier plugin copy may
// still read them), only forgotten at a reset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rmf::sim {

enum class ObjectKind { Form, Keyword, Race, List, Armor, Addon, ListReferrer };

const char* KindName(ObjectKind kind);

// Zero-filled storage that lives until the process ends.
void* NewGameObject(std::size_t size);

// Makes a form known to the lookup by form ID (a later form with the same ID wins) and the cast.
void RegisterForm(void* form, ObjectKind kind, std::uint32_t formId);

// The name the dump gives a form made by one of the game's factories: "new <kind> #k", k counted
// from 1 in creation order for each kind. Made and recognised here only; the scenario runner and
// the preview program read the dump's names back through IsCreatedFormName.
std::string CreatedFormName(ObjectKind kind, int ordinal);
// Whether a dump's name is that of a created form (of `kind`, when given).
bool IsCreatedFormName(std::string_view name);
bool IsCreatedFormName(std::string_view name, ObjectKind kind);

// A form made by one of the game's factories, with its created name.
struct CreatedForm {
  void* form;
  ObjectKind kind;
  std::string name;
};
const CreatedForm& RegisterCreatedForm(void* form, ObjectKind kind, std::uint32_t formId);
std::vector<CreatedForm> CreatedForms();

std::optional<ObjectKind> KindOf(const void* object);
// Forms of one kind, scenario and created alike, in the order they were made.
std::vector<void*> FormsOfKind(ObjectKind kind);
void* FindFormById(std::uint32_t formId);

// "0x05001D8A" for scenario forms, "new addon #3" for created ones, "null", or "unknown 0x...".
std::string NameOf(const void* object);
std::string FormIdText(std::uint32_t formId);
// The form ID a name of FormIdText's gives back; 0, which names no record, for any other name.
std::uint32_t FormIdOfName(const std::string& name);

void ResetRegistry();

}  // namespace rmf::sim
