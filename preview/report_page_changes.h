// The section of the report that says what changed since an earlier report (--since, and each
// round of --watch), shown at the top of the text and the page.
#pragma once

#include <cstddef>
#include <limits>
#include <ostream>

#include "preview/page.h"
#include "preview/report.h"

namespace rmf::preview {

constexpr char kChangesPart[] = "changes";

// At most `rows` lines of each kind, with a count of the others (the report shows them all).
void ShowChanges(Page& page, const ChangesSection& changes, std::size_t rows = std::numeric_limits<std::size_t>::max());

// The section alone as plain text, for a watch's round: a screen, not the report.
void WriteChangesText(std::ostream& out, const ChangesSection& changes, std::size_t rows);

}  // namespace rmf::preview
