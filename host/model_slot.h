// An armor addon's four models and which sex and pair each one is for: the game keeps them (in
// memory and as MOD2..MOD5 in its files) as model k = 2 * pair + sex. The plugin and the preview
// both read a model's slot through SlotOfModel; the simulated game keeps its own description of the
// order (sim/forms.h), written apart so that a wrong rule on one side shows against the other.
#pragma once

#include <cstddef>

namespace rmf {

// Indexes the game's two-entry arrays kept by sex (an addon's paired flags and priorities).
enum Sex : std::size_t { kMale = 0, kFemale = 1 };
inline constexpr Sex kBothSexes[] = {kMale, kFemale};

inline constexpr std::size_t kModelCount = 4;

struct ModelSlot {
  std::size_t pair;  // 0 third person, 1 first person
  Sex sex;
};

constexpr ModelSlot SlotOfModel(std::size_t k) { return {k / 2, static_cast<Sex>(k % 2)}; }

}  // namespace rmf
