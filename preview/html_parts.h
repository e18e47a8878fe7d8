// The pieces every part of the HTML page is written with: escaped text, report values as cells,
// forms, table rows.
#pragma once

#include <initializer_list>
#include <ostream>
#include <string>

#include "preview/report_values.h"

namespace rmf::preview {

// Text as HTML, every markup character escaped (attribute values included).
std::string Escape(const std::string& text);
// A report value as escaped text; null as a dash.
std::string Cell(const Json& value);
// {"formId", "editorId"} as "0x... EditorId".
std::string Form(const Json& form);
// Forms one a line; "none" when there are none.
std::string Forms(const Json& forms);
void Row(std::ostream& out, std::initializer_list<std::string> cells, const char* tag = "td");

}  // namespace rmf::preview
