// The model record's path slots: slot 4 returns the path, slot 5 sets it. Whether the game copies
// the text handed to slot 5 or keeps the caller's pointer is not known, so the simulated game
// offers both. With kept pointers every reader (slot 4, tests, the dump) reads through the pointer,
// and a text that changed since it was handed over (freed, reused or overwritten by its owner) is
// reported as a diagnostic.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "sim/layouts.h"
#include "sim/thiscall.h"

RMF_SIM_THISCALL_BEGIN

namespace rmf::sim {

enum class ModelPathMode { Copy, KeepPointer };

// Which game is simulated, chosen once per process: Reset() keeps it.
void SetModelPathMode(ModelPathMode mode);
ModelPathMode GetModelPathMode();
// "copy" or "keepPointer", as scenarios and command lines name the modes.
std::optional<ModelPathMode> ModelPathModeNamed(std::string_view name);

const char* RMF_SIM_THISCALL ModelGetPath(const ModelRecord* self);
void RMF_SIM_THISCALL ModelSetPath(ModelRecord* self, const char* text);

// The text a record holds (empty when none), as the game would read it.
std::string ModelPath(const ModelRecord& record);

// Reads every addon's model texts, so that a kept text that changed is reported even where
// nothing else reads it.
void CheckKeptModelPaths();

}  // namespace rmf::sim

RMF_SIM_THISCALL_END
