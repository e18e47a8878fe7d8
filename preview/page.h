// The report for people is laid out once (report_page.h) on a Page, which the plain text and the
// HTML page each render in their own way: parts, a section per race and per armor that a link
// opens, headings, lines, tables and lists of links. Both are written to a stream as they are
// made: a large load order's are hundreds of MB.
#pragma once

#include <memory>
#include <utility>
#include <ostream>
#include <string>
#include <vector>

namespace rmf::preview {

// A piece of text for people, unescaped UTF-8.
struct Span {
  enum class Kind {
    kPlain,
    kBad,     // something that keeps a mod author's intent from the game
    kStrong,  // what a reader looks for first
    kLink,    // to a race's or an armor's section
    kBreak,   // between the items of a cell or a line
    kPre,     // multi-line text kept as it is (a description)
  };
  Kind kind = Kind::kPlain;
  std::string text;
  std::string anchor;  // of a link
};

// A line or a table cell, made of spans; an empty one is shown as a dash.
class Text {
 public:
  Text() = default;
  Text(std::string plain) { Add(std::move(plain)); }
  Text(const char* plain) : Text(std::string(plain)) {}

  Text& Add(std::string plain) { return Push(Span::Kind::kPlain, std::move(plain)); }
  Text& Append(const Text& more);
  Text& Bad(std::string text) { return Push(Span::Kind::kBad, std::move(text)); }
  Text& Strong(std::string text) { return Push(Span::Kind::kStrong, std::move(text)); }
  Text& Link(std::string text, std::string anchor);
  Text& Break() { return Push(Span::Kind::kBreak, ""); }
  Text& Pre(std::string text) { return Push(Span::Kind::kPre, std::move(text)); }

  const std::vector<Span>& Spans() const { return spans_; }
  bool Empty() const { return spans_.empty(); }

 private:
  Text& Push(Span::Kind kind, std::string text);

  std::vector<Span> spans_;
};

struct TableStyle {
  const char* kind = "";  // the HTML table's class
  std::string dataArmor;  // the form ID of the armor a table of variants is about
};

// One line of the table of contents, with the lines under it.
struct ContentsLine {
  Text text;
  std::vector<Text> below;
};

class Page {
 public:
  virtual ~Page() = default;

  // The whole report, on the game folder it is about; End closes it.
  virtual void Begin(const std::string& gameFolder) = 0;
  virtual void End() = 0;
  // Links to every part (only a page with links shows them).
  virtual void Contents(const std::vector<ContentsLine>& lines) = 0;

  // Blocks that hold what follows until Close: a part of the report (`open`: shown opened), a
  // race's or an armor's section (`kind` "race" or "armor", `anchor` its id, `search` what the
  // filter matches), and a group of lines under a heading.
  virtual void OpenPart(const std::string& id, const Text& title, bool open) = 0;
  virtual void OpenEntry(const char* kind, const std::string& anchor, const std::string& search,
                         const Text& summary) = 0;
  virtual void OpenGroup(const Text& heading) = 0;
  virtual void Close() = 0;

  virtual void Line(const Text& text) = 0;
  // A list of links under a summary; a long one starts closed on the page.
  virtual void Links(const Text& summary, const std::vector<Text>& links) = 0;

  // A table: its headers, then rows; a group row spans the table and heads the rows below it.
  virtual void OpenTable(const std::vector<std::string>& headers, const TableStyle& style) = 0;
  virtual void GroupRow(const Text& text) = 0;
  virtual void Row(const std::vector<Text>& cells) = 0;
  virtual void CloseTable() = 0;
};

std::unique_ptr<Page> TextPage(std::ostream& out);
// Every text is HTML-escaped: descriptions and names are untrusted input. A page that `reloads`
// (a watch's) loads itself again every few seconds, keeping its open sections and its place.
std::unique_ptr<Page> HtmlPage(std::ostream& out, bool reloads = false);

}  // namespace rmf::preview
