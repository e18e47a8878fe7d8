// The preview's report for people: plain text, and one self-contained HTML page. Both are made
// from the JSON report, so every output says the same.
#pragma once

#include <ostream>
#include <string>

#include "preview/report_values.h"

namespace rmf::preview {

void WriteReportText(std::ostream& out, const Json& report);
// Every text from the game folder is HTML-escaped: descriptions and names are untrusted input.
// Both are written to a stream as they are made: a large load order's are hundreds of MB.
void WriteReportHtml(std::ostream& out, const Json& report);

}  // namespace rmf::preview
