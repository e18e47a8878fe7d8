/*
 * Ties each run option to a parser and a setter through one template, so the command line,
 * scenarios and tests share the same table.
 */
#include "sim/game_choices.h"

#include "sim/game_heap.h"
#include "sim/model_paths.h"
#include "sim/script_extender.h"
#include "sim/settings.h"

namespace rmf::sim {
namespace {

// Named turns the text into an optional value, and Set runs only if there is one. Each pair
// instantiates a plain function, which fits the table's function pointer.
template <auto Named, auto Set>
bool Choose(std::string_view value) {
  const auto chosen = Named(value);
  if (chosen) Set(*chosen);
  return chosen.has_value();
}

}  // namespace

const std::vector<GameChoice>& GameChoices() {
  static const std::vector<GameChoice> choices = {
      {"--model-paths", "modelPaths", "copy or keepPointer", &Choose<&ModelPathModeNamed, &SetModelPathMode>},
      {"--cells-filled", "cellsFilled", "beforePluginLoads, afterPluginLoad or never",
       &Choose<&CellsFilledNamed, &SetCellsFilled>},
      {"--heap-failures", "heapFailures", "raise or returnNull", &Choose<&HeapFailureNamed, &SetHeapFailure>},
      {"--setting-keys", "settingKeys", "bare, withSection or both", &Choose<&SettingKeysNamed, &SetSettingKeys>},
  };
  return choices;
}

}  // namespace rmf::sim
