// The preview's report for people, laid out once for the plain text and the HTML page: what the
// load order holds, the warnings first, then what each named race gets and what each armor got,
// and the parts they rest on.
#pragma once

#include <ostream>

#include "preview/page.h"
#include "preview/report.h"

namespace rmf::preview {

void WriteReportPage(Page& page, const Report& report);

void WriteReportText(std::ostream& out, const Report& report);
// Every text from the game folder is HTML-escaped: descriptions and names are untrusted input.
// A page that `reloads` (a watch's) loads itself again every few seconds.
void WriteReportHtml(std::ostream& out, const Report& report, bool reloads = false);

}  // namespace rmf::preview
