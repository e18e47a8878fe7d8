// Every warning of the report in one list, each with where it was raised: what a mod author meant
// that the plugin drops (blocks never read or never closed, folders no query reaches, meshes behind
// links), so that the page can list them first.
#pragma once

#include "preview/report_values.h"

namespace rmf::preview {

// From the "directives" and "meshes" parts of the report: [{"where": "...", "warning": "..."}].
Json CollectWarnings(const Json& directives, const Json& meshes);

}  // namespace rmf::preview
