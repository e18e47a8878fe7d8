// The JSON report written to a stream piece by piece: a large load order's report is hundreds of
// MB as text, more than a 32-bit process can hold beside the report itself.
#pragma once

#include <ostream>

#include "preview/report_values.h"

namespace rmf::preview {

// The same JSON as the whole report dumped at once (each array element of the top level indented
// from column 0), invalid UTF-8 replaced.
void WriteReportJson(std::ostream& out, const Json& report);

}  // namespace rmf::preview
