// The report as plain text: each part, section and group a line with what it holds indented below
// it, a table a line of headers and a line per row, the cells apart by " | ".
#include <string>

#include "preview/page.h"

namespace rmf::preview {
namespace {

class PlainText final : public Page {
 public:
  explicit PlainText(std::ostream& out) : out_(out) {}

  void Begin(const std::string& gameFolder) override { out_ << "RaceMeshForge preview of " << gameFolder << "\n"; }
  void End() override {}
  void Contents(const std::vector<ContentsLine>&) override {}  // nothing in plain text links

  void OpenPart(const std::string&, const Text& title, bool) override { Open(title); }
  void OpenEntry(const char*, const std::string&, const std::string&, const Text& summary) override { Open(summary); }
  void OpenGroup(const Text& heading) override { Open(heading); }
  void Close() override { indent_.resize(indent_.size() - 2); }

  void Line(const Text& text) override { out_ << indent_ << Render(text) << "\n"; }
  void Links(const Text& summary, const std::vector<Text>& links) override {
    Open(summary);
    for (const Text& link : links) Line(link);
    Close();
  }

  void OpenTable(const std::vector<std::string>& headers, const TableStyle&) override {
    std::string line;
    for (const std::string& header : headers) line += (line.empty() ? "" : " | ") + header;
    out_ << indent_ << line << "\n";
    rowIndent_ = indent_;
  }
  void GroupRow(const Text& text) override {
    out_ << indent_ << Render(text) << "\n";
    rowIndent_ = indent_ + "  ";
  }
  void Row(const std::vector<Text>& cells) override {
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) line += (i == 0 ? "" : " | ") + Render(cells[i], rowIndent_);
    out_ << rowIndent_ << line << "\n";
  }
  void CloseTable() override {}

 private:
  void Open(const Text& heading) {
    Line(heading);
    indent_ += "  ";
  }

  // A description's lines go on below the line they start in.
  std::string Render(const Text& text, const std::string& at = {}) const {
    if (text.Empty()) return "-";
    std::string line;
    for (const Span& span : text.Spans()) {
      if (span.kind == Span::Kind::kBreak) {
        line += "; ";
      } else if (span.kind == Span::Kind::kPre) {
        for (const char c : span.text)
          line += c == '\n' ? "\n" + (at.empty() ? indent_ : at) + "    " : std::string(1, c);
      } else {
        line += span.text;
      }
    }
    return line;
  }

  std::ostream& out_;
  std::string indent_;
  std::string rowIndent_;  // of the rows of the open table: under its group row, if any
};

}  // namespace

std::unique_ptr<Page> TextPage(std::ostream& out) { return std::make_unique<PlainText>(out); }

}  // namespace rmf::preview
