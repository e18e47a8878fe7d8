#pragma once

#include <array>
#include <string_view>

#include "setup/build_archive_index.h"
#include "setup/addon_variants.h"
#include "setup/description_directives.h"
#include "setup/index_loose_files.h"

namespace rmf {

// The setup's phases after the companions and their fixed forms were found, in the order they
// must run: the one list that RunSetup, the tests and the benchmark follow.
struct SetupPhase {
  std::string_view name;
  void (*run)();
};
inline constexpr std::array<SetupPhase, 4> kSetupPhases = {{
    {"ParseDescriptionDirectives", &ParseDescriptionDirectives},
    {"IndexLooseFiles", &IndexLooseFiles},
    {"BuildArchiveIndex", &BuildArchiveIndex},
    {"BuildAddonRaceVariants", &BuildAddonRaceVariants},
}};

// The one-shot setup: detection and fixed forms, then every phase above.
void RunSetup();

// Detection and the phases before `phase` (every phase for an empty name); false when a required
// companion is missing.
bool RunSetupUpTo(std::string_view phase);

}  // namespace rmf
