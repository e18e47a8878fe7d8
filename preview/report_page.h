// The preview's report for people, laid out once for the plain text and the HTML page: what the
// load order holds, the warnings first, then what each named race gets and what each armor got,
// and the parts they rest on.
#pragma once

#include <cstddef>
#include <limits>
#include <ostream>

#include "preview/page.h"
#include "preview/report.h"

namespace rmf::preview {

// Every variant's details are laid out when the load order makes at most `detailedVariants`.
void WriteReportPage(Page& page, const Report& report,
                     std::size_t detailedVariants = std::numeric_limits<std::size_t>::max());

void WriteReportText(std::ostream& out, const Report& report);
// Every text from the game folder is HTML-escaped: descriptions and names are untrusted input.
// The page lays out every variant's details up to kPageDetailedVariants variants (the tests' and
// most real setups make far fewer): a browser takes seconds per ten MB of such tables. A page that
// `reloads` (a watch's) loads itself again every few seconds.
constexpr std::size_t kPageDetailedVariants = 5000;
void WriteReportHtml(std::ostream& out, const Report& report, bool reloads = false);

}  // namespace rmf::preview
