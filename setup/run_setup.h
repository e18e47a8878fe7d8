#pragma once

namespace rmf {

// The one-shot setup: detection and fixed forms, directives, the asset index, the addon variants.
void RunSetup();

}  // namespace rmf
