/*
 * Writes the outer object by hand and passes JsonText a single value at a time, so the text of a
 * non-empty top-level array is made element by element, while other values and empty arrays are
 * turned into text whole.
 */
#include "preview/runner/report_json.h"
#include "scenario/scenario.h"

namespace rmf::preview {

void WriteReportJson(std::ostream& out, const Json& report) {
  out << "{";
  bool firstKey = true;
  for (const auto& [key, value] : report.items()) {
    out << (firstKey ? "\n  " : ",\n  ") << sim::scenario::JsonText(Json(key)) << ": ";
    firstKey = false;
    if (!value.is_array() || value.empty()) {
      out << sim::scenario::JsonText(value, 2);
      continue;
    }
    out << "[";
    bool firstElement = true;
    for (const Json& element : value) {
      out << (firstElement ? "\n" : ",\n") << sim::scenario::JsonText(element, 2);
      firstElement = false;
    }
    out << "\n  ]";
  }
  out << "\n}\n";
}

}  // namespace rmf::preview
