// The report as JSON (its keys: docs/preview.md), written to a stream piece by piece: a large load
// order's report is hundreds of MB as text, more than a 32-bit process can hold beside the report
// itself.
#pragma once

#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "preview/report.h"

namespace rmf::preview {

using Json = nlohmann::ordered_json;

// Each top-level key on a line of its own, each element of a top-level list indented from column 0;
// invalid UTF-8 replaced.
void WriteReportJson(std::ostream& out, const Report& report);

// The same report as one JSON value, and the JSON of the sections the parts give, for tests.
Json ReportJson(const Report& report);
Json ToJson(const DirectivesSection& directives);
Json ToJson(const MeshesSection& meshes);
Json ToJson(const ArmorOutcome& armor);
Json ToJson(const ArmorVariants& armor);
// An armor's variants as the report's JSON text writes them (dump(2)), made without a JSON value.
std::string ArmorVariantsText(const ArmorVariants& armor);
Json ToJson(const RaceAnswer& race);

}  // namespace rmf::preview
