/*
 * Implements two functions that plugins call in the game: form lookup by ID and the runtime's
 * dynamic cast. The cast turns type descriptor addresses into object kinds, asks the registry for
 * the kind of the complete object, and compares them. Calls that break its rules are recorded as
 * diagnostics, while an ordinary failed cast just returns null.
 */
#include "sim/form_functions.h"

#include <windows.h>

#include <cstdio>
#include <optional>

#include "sim/addresses.h"
#include "sim/checks/diagnostics.h"
#include "sim/checks/game_code.h"
#include "sim/layouts.h"
#include "sim/menu_events.h"
#include "sim/object_registry.h"

namespace rmf::sim {
namespace {

inline constexpr std::uintptr_t kHolderOffset = offsetof(RaceForm, keywords);

// The kind a type descriptor names; Form for the generic form.
std::optional<ObjectKind> KindOfType(std::uintptr_t type) {
  switch (type) {
    case addr::kGenericFormType:
      return ObjectKind::Form;
    case addr::kListFormType:
      return ObjectKind::List;
    case addr::kRaceFormType:
      return ObjectKind::Race;
    case addr::kKeywordFormType:
      return ObjectKind::Keyword;
    case addr::kArmorAddonFormType:
      return ObjectKind::Addon;
    default:
      return std::nullopt;
  }
}

// The keyword holder is a part inside a race form and has no object kind, so it is accepted
// separately.
bool IsKnownType(std::uintptr_t type) { return type == addr::kKeywordHolderType || KindOfType(type).has_value(); }

void Complain(const char* what, const void* object, std::uintptr_t source, std::uintptr_t target) {
  char text[160];
  std::snprintf(text, sizeof text, "dynamic cast of %p from type 0x%x to 0x%x: %s", object,
                static_cast<unsigned>(source), static_cast<unsigned>(target), what);
  RecordDiagnostic(text);
}

}  // namespace

// Nothing says the game's lookup may be called off the event-delivery thread: each such call is
// noted (not a failure), so that the assumption stays visible.
extern "C" void* __cdecl SimLookupFormById(std::uint32_t formId) {
  const unsigned long delivery = EventDeliveryThread();
  // While the delivery thread is 0 there is nothing to compare with, so no note is made.
  if (delivery != 0 && GetCurrentThreadId() != delivery) {
    char text[112];
    std::snprintf(text, sizeof text, "form lookup of 0x%08X on thread %lu, not the event-delivery thread %lu",
                  static_cast<unsigned>(formId), GetCurrentThreadId(), delivery);
    RecordNote(text);
  }
  return FindFormById(formId);
}

extern "C" void* __cdecl SimDynamicCast(void* object, std::int32_t vtableOffset, std::uintptr_t sourceType,
                                        std::uintptr_t targetType, std::int32_t isReference) {
  const GameCodeScope game;
  // Only recorded: the cast goes on and uses neither value.
  if (vtableOffset != 0 || isReference != 0)
    Complain("unexpected offset or reference flag", object, sourceType, targetType);
  if (!IsKnownType(sourceType) || !IsKnownType(targetType)) {
    Complain("unknown type descriptor", object, sourceType, targetType);
    return nullptr;
  }
  // Tested after the types, so a null object with an unknown descriptor is still recorded.
  if (object == nullptr) return nullptr;

  // The complete object the pointer belongs to, as the game's runtime finds it from the vtable.
  auto* complete = static_cast<std::uint8_t*>(object);
  // A holder pointer points into the race form, so the offset is taken off to reach the start that
  // the registry is asked about.
  if (sourceType == addr::kKeywordHolderType) complete -= kHolderOffset;
  const std::optional<ObjectKind> kind = KindOf(complete);
  if (!kind) {
    Complain("not a game object", object, sourceType, targetType);
    return nullptr;
  }
  // A holder must lie in a race, a generic source fits every kind, and any other source must match
  // exactly: a list passed as a keyword is refused.
  if (sourceType == addr::kKeywordHolderType
          ? *kind != ObjectKind::Race
          : (KindOfType(sourceType) != ObjectKind::Form && KindOfType(sourceType) != kind)) {
    Complain("the object is not of the source type", object, sourceType, targetType);
    return nullptr;
  }

  // Adding the offset again means that a cast from holder to holder returns the original pointer.
  if (targetType == addr::kKeywordHolderType) return *kind == ObjectKind::Race ? complete + kHolderOffset : nullptr;
  // The optional has a value here: unknown types and the holder have already returned.
  const ObjectKind target = *KindOfType(targetType);
  if (target == ObjectKind::Form || target == *kind) return complete;
  return nullptr;
}

}  // namespace rmf::sim
