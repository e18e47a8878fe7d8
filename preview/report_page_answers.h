// The parts of the report that answer a mod author's questions: a section per race (which armors
// serve it, and why the others do not) and a section per armor (its outcome, its addons, its
// variants with their races and lookups). Every race and armor section has an id (RaceAnchor,
// ArmorAnchor) that a link opens.
#pragma once

#include <string>
#include <vector>

#include "preview/page.h"
#include "preview/report.h"

namespace rmf::preview {

// "0x0200ABCD EditorId", or the form ID alone.
std::string FormText(const FormRef& form);
// Forms apart by breaks; "none" when there are none.
Text FormsText(const std::vector<FormRef>& forms);

void ShowRaces(Page& page, const std::vector<RaceAnswer>& races);
// Each armor's variants are shown in full when the load order makes at most `detailedVariants`;
// above that (the page's limit) each armor says how many it got and where the rest is.
void ShowArmors(Page& page, const OutcomesSection& outcomes, const std::vector<ArmorVariants>& variantArmors,
                std::size_t detailedVariants);

}  // namespace rmf::preview
