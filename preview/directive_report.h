// The directive blocks of the family's mods, read by the plugin's own parser into the preview's
// copy of the race groups, and what it made of each block: the group, the ignored parts and why,
// and where a mod author's intent is likely lost.
#pragma once

#include "mod_files/load_order_reader.h"
#include "preview/report.h"

namespace rmf::preview {

// Fills the race groups of this process (offline::RaceGroups()) as the plugin fills its own, from the files of the
// load order that the plugin reads for directives, and describes it.
DirectivesSection ReadDirectives(const mod_files::LoadOrderContents& contents);

}  // namespace rmf::preview
