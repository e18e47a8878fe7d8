// The report as one HTML file with its style and a small script inline: a table of contents, a
// <details> block per part, per race and per armor, each of which a link opens; readable without
// the script.
#include <string>

#include "preview/page.h"

namespace rmf::preview {
namespace {

// Lists of links longer than this start closed, so that a large load order's page stays quick to read.
constexpr std::size_t kOpenListLimit = 50;

// Text as HTML, every markup character escaped (attribute values included).
std::string Escape(const std::string& text) {
  // One pass over the input, so the "&" of an entity just written is not escaped again: "<a>"
  // becomes "&lt;a&gt;". Bytes of multi-byte UTF-8 characters match no case and pass through
  // unchanged.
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

// Span text and anchors go through Escape here, so callers hand over plain text; markup passed in
// a span would show up as literal characters.
std::string Render(const Text& text) {
  if (text.Empty()) return "&ndash;";
  std::string html;
  for (const Span& span : text.Spans()) {
    switch (span.kind) {
      case Span::Kind::kPlain:
        html += Escape(span.text);
        break;
      case Span::Kind::kBad:
        html += "<span class=bad>" + Escape(span.text) + "</span>";
        break;
      case Span::Kind::kStrong:
        html += "<b>" + Escape(span.text) + "</b>";
        break;
      case Span::Kind::kLink:
        // The link works when the anchor is the same string that was given as the id of a part or
        // the anchor of an entry.
        html += "<a href=\"#" + Escape(span.anchor) + "\">" + Escape(span.text) + "</a>";
        break;
      case Span::Kind::kBreak:
        html += "<br>";
        break;
      case Span::Kind::kPre:
        html += "<pre>" + Escape(span.text) + "</pre>";
        break;
    }
  }
  return html;
}

// Writes straight to the stream as its methods are called, so the order of calls is the order on
// the page: Begin first, End last, and the contents in between. Parts, entries and groups nest,
// and closers_ remembers what ends each of them. The stream is held by reference and must outlive
// the page.
class HtmlFile final : public Page {
 public:
  HtmlFile(std::ostream& out, bool reloads) : out_(out), reloads_(reloads) {}

  void Begin(const std::string& gameFolder) override {
    out_ << "<!DOCTYPE html>\n<html lang=en><head><meta charset=\"utf-8\"><title>RaceMeshForge preview</title>\n"
         << (reloads_ ? "<meta http-equiv=refresh content=2>\n" : "")
         << "<style>body{font-family:sans-serif;margin:1em}table{border-collapse:collapse;margin:.5em 0}"
            "td,th{border:1px solid #bbb;padding:2px 6px;vertical-align:top;text-align:left}th{background:#eee}"
            "summary{font-size:1.2em;font-weight:bold;margin:.6em 0}.bad{color:#b00}</style></head><body>\n"
         << "<h1>RaceMeshForge preview</h1>\n<p>Game folder: " << Escape(gameFolder) << "</p>\n";
  }

  // The small inline script opens the section a link or the address names, and filters the race
  // and armor sections by what is typed in the filter box.
  void End() override {
    // The script stands after the content because it looks up elements as soon as it runs. It
    // expects the filter box that Contents writes. A target may lie inside closed sections, so
    // openTarget opens each enclosing one before it scrolls. An empty filter shows all entries
    // again.
    out_ << "<script>\n"
            "function openTarget(){var id=decodeURIComponent(location.hash.slice(1));if(!id)return;"
            "var e=document.getElementById(id);if(!e)return;"
            "for(var p=e;p;p=p.parentElement)if(p.tagName==='DETAILS')p.open=true;e.scrollIntoView();}\n"
            "addEventListener('hashchange',openTarget);openTarget();\n"
            "document.getElementById('filter').addEventListener('input',function(){"
            "var q=this.value.trim().toLowerCase();"
            "document.querySelectorAll('[data-search]').forEach(function(e){"
            "e.hidden=q!==''&&e.getAttribute('data-search').toLowerCase().indexOf(q)<0;});});\n"
            "</script>\n";
    // Across its reloads a watch's page keeps which sections are open and where it was scrolled to.
    if (reloads_)
      out_ << "<script>\n"
              "(function(){var s=sessionStorage,k='rmf-preview-view',v=JSON.parse(s.getItem(k)||'null');"
              "if(v){for(var id in v.open){var e=document.getElementById(id);if(e)e.open=v.open[id];}scrollTo(0,v.y);}"
              "addEventListener('beforeunload',function(){var o={};"
              "document.querySelectorAll('details[id]').forEach(function(e){o[e.id]=e.open;});"
              "s.setItem(k,JSON.stringify({open:o,y:scrollY}));});})();\n"
              "</script>\n";
    out_ << "</body></html>\n";
  }

  // The input's id is the one the script in End attaches its filter to, so the two must change
  // together.
  void Contents(const std::vector<ContentsLine>& lines) override {
    out_ << "<nav id=contents><h2>Contents</h2>\n<ul>\n";
    for (const ContentsLine& line : lines) {
      out_ << "<li>" << Render(line.text);
      if (!line.below.empty()) {
        out_ << "\n<ul>\n";
        for (const Text& below : line.below) out_ << "<li>" << Render(below) << "</li>\n";
        out_ << "</ul>";
      }
      out_ << "</li>\n";
    }
    out_ << "</ul>\n<p><label>Filter races and armors: <input id=filter type=search placeholder=\"name or form ID\">"
            "</label> <small>(needs scripts; the browser's own find works too)</small></p></nav>\n";
  }

  // The id is written without quotes, so it must not contain spaces. The script that keeps the
  // view across reloads also uses it to find the section again.
  void OpenPart(const std::string& id, const Text& title, bool open) override {
    out_ << "<details id=" << Escape(id) << (open ? " open" : "") << "><summary>" << Render(title) << "</summary>\n";
    closers_.push_back("</details>\n");
  }
  // `search` is the text the filter box is matched against; the script lowercases both sides, so
  // its letter case does not matter. `kind` goes into an unquoted class name and must be a single
  // word.
  void OpenEntry(const char* kind, const std::string& anchor, const std::string& search, const Text& summary) override {
    out_ << "<details class=" << kind << "-entry id=\"" << Escape(anchor) << "\" data-search=\"" << Escape(search)
         << "\"><summary>" << Render(summary) << "</summary>\n";
    closers_.push_back("</details>\n");
  }
  void OpenGroup(const Text& heading) override {
    out_ << "<h3>" << Render(heading) << "</h3>\n";
    // A heading has no end tag, but the empty closer keeps the stack balanced: each Open call here
    // except OpenTable is paired with one Close.
    closers_.push_back("");
  }
  // Ends the innermost open block. Something must still be open, since taking the back of an empty
  // vector is undefined.
  void Close() override {
    out_ << closers_.back();
    closers_.pop_back();
  }

  void Line(const Text& text) override { out_ << "<p>" << Render(text) << "</p>\n"; }
  void Links(const Text& summary, const std::vector<Text>& links) override {
    // 50 links still start open, 51 start closed. The block is written whole, so no closer is
    // pushed, and it has no id, so its open state is not kept across reloads.
    out_ << "<details class=list" << (links.size() <= kOpenListLimit ? " open" : "") << "><summary>" << Render(summary)
         << "</summary>\n<p>";
    for (std::size_t i = 0; i < links.size(); ++i) out_ << (i == 0 ? "" : ", ") << Render(links[i]);
    out_ << "</p></details>\n";
  }

  void OpenTable(const std::vector<std::string>& headers, const TableStyle& style) override {
    out_ << "<table";
    // An empty kind means no class; the pointer itself must not be null.
    if (*style.kind != '\0') out_ << " class=" << style.kind;
    if (!style.dataArmor.empty()) out_ << " data-armor=\"" << Escape(style.dataArmor) << "\"";
    out_ << ">\n<tr>";
    for (const std::string& header : headers) out_ << "<th>" << Escape(header) << "</th>";
    out_ << "</tr>\n";
    // Kept for GroupRow, whose single cell spans the full width: four headers give colspan=4.
    // There is one count, so a table must be closed before the next one opens.
    columns_ = headers.size();
  }
  void GroupRow(const Text& text) override {
    out_ << "<tr><th colspan=" << columns_ << ">" << Render(text) << "</th></tr>\n";
  }
  // The number of cells is not checked against the headers; the caller passes one per column, with
  // an empty Text showing as a dash.
  void Row(const std::vector<Text>& cells) override {
    out_ << "<tr>";
    for (const Text& cell : cells) out_ << "<td>" << Render(cell) << "</td>";
    out_ << "</tr>\n";
  }
  void CloseTable() override { out_ << "</table>\n"; }

 private:
  std::ostream& out_;
  bool reloads_;
  std::vector<const char*> closers_;  // of the open parts, sections and groups
  std::size_t columns_ = 0;           // of the open table
};

}  // namespace

std::unique_ptr<Page> HtmlPage(std::ostream& out, bool reloads) { return std::make_unique<HtmlFile>(out, reloads); }

}  // namespace rmf::preview
