// What is not known of the game and can be chosen for a run: whether a model record copies its path
// or keeps the pointer, when the game fills its cells, what its heap does when it cannot allocate,
// and under which keys its setting collections find a setting. Each choice is kept across games;
// a runner's command-line option, a scenario's key and a test can all set it.
#pragma once

#include <string_view>
#include <vector>

namespace rmf::sim {

struct GameChoice {
  const char* option;                      // on a runner's command line, "--model-paths"
  const char* scenarioKey;                 // in a scenario, "modelPaths"
  const char* values;                      // for messages: "copy or keepPointer"
  bool (*choose)(std::string_view value);  // false, and nothing changed, when the value names none
};

const std::vector<GameChoice>& GameChoices();

}  // namespace rmf::sim
