// The setup phase that fills the loose half of the asset index from the race groups' folders.
#pragma once

namespace rmf {

// Scans the folders of g_raceGroups into g_looseFileIndex. Never throws.
void IndexLooseFiles();

}  // namespace rmf
