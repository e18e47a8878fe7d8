/*
 * Builds HTML fragments from report values: Forms joins what Form gives, Form uses Cell, and Cell
 * escapes each non-null value once, so Row can write its cells unchanged.
 */
#include "preview/html_parts.h"

namespace rmf::preview {

std::string Escape(const std::string& text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&#39;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

std::string Cell(const Json& value) {
  if (value.is_null()) return "&ndash;";
  // A string is taken out with get because dump() would wrap it in JSON quotes.
  return Escape(value.is_string() ? value.get<std::string>() : value.dump());
}

std::string Form(const Json& form) {
  // at() throws when either key is missing; a null editorId drops the space too.
  return Cell(form.at("formId")) + (form.at("editorId").is_null() ? "" : " " + Cell(form.at("editorId")));
}

std::string Forms(const Json& forms) {
  std::string text;
  for (const Json& form : forms) text += (text.empty() ? "" : "<br>") + Form(form);
  return text.empty() ? "none" : text;
}

// Cells go out unescaped, which keeps the <br> from Forms working; plain text needs Escape first.
void Row(std::ostream& out, std::initializer_list<std::string> cells, const char* tag) {
  out << "<tr>";
  for (const std::string& cell : cells) out << "<" << tag << ">" << cell << "</" << tag << ">";
  out << "</tr>\n";
}

}  // namespace rmf::preview
