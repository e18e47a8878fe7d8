// The parts of the HTML page that answer a mod author's questions: the table of contents with a
// filter, the warnings, a section per race (which armors serve it, and why the others do not) and
// a section per armor (its outcome, its addons, its variants with their races and lookups). Every
// race and armor section has an id ("race-<form ID>", "armor-<form ID>") that a link can open.
#pragma once

#include <ostream>

#include "preview/report_values.h"

namespace rmf::preview {

void HtmlContents(std::ostream& out, const Json& report);
void HtmlWarnings(std::ostream& out, const Json& warnings);
void HtmlRaces(std::ostream& out, const Json& races);
void HtmlArmors(std::ostream& out, const Json& outcomes, const Json& variantArmors);
// The page's small inline script: opens the section a link or the address names, and filters the
// race and armor sections by what is typed in the filter box. The page reads without it.
void HtmlScript(std::ostream& out);

}  // namespace rmf::preview
