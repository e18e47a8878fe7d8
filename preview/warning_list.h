// Every warning of the report in one list, each with where it was raised: what a mod author meant
// that the plugin drops (blocks never read or never closed, folders no query reaches, meshes behind
// links), so that the page can list them first.
#pragma once

#include <vector>

#include "preview/report.h"

namespace rmf::preview {

std::vector<Warning> CollectWarnings(const DirectivesSection& directives, const MeshesSection& meshes);

}  // namespace rmf::preview
