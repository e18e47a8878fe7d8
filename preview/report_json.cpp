#include "preview/report_json.h"

namespace rmf::preview {
namespace {

// Bytes that are not UTF-8 become U+FFFD rather than failing the dump.
std::string JsonText(const Json& value, int indent = -1) {
  return value.dump(indent, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

void WriteReportJson(std::ostream& out, const Json& report) {
  out << "{";
  bool firstKey = true;
  for (const auto& [key, value] : report.items()) {
    out << (firstKey ? "\n  " : ",\n  ") << JsonText(Json(key)) << ": ";
    firstKey = false;
    if (!value.is_array() || value.empty()) {
      out << JsonText(value, 2);
      continue;
    }
    out << "[";
    bool firstElement = true;
    for (const Json& element : value) {
      out << (firstElement ? "\n" : ",\n") << JsonText(element, 2);
      firstElement = false;
    }
    out << "\n  ]";
  }
  out << "\n}\n";
}

}  // namespace rmf::preview
