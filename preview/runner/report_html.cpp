// The HTML page: one file with its style inline, a <details> section per part of the report and a
// table per armor, readable without scripts.
#include <sstream>

#include "preview/runner/report_text.h"

namespace rmf::preview {
namespace {

// Goes through the text once, so the & of a replacement is not escaped again: a<b becomes a&lt;b.
// Both quote marks are covered, which matters where Armors puts a cell into an attribute. Bytes of
// multi-byte UTF-8 characters match no case and pass unchanged.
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

// Gives finished HTML, to be written as it is: escaping it again would show the entities as text.
// Null becomes a dash entity; numbers and booleans go through dump.
std::string Cell(const Json& value) {
  if (value.is_null()) return "&ndash;";
  return Escape(value.is_string() ? value.get<std::string>() : value.dump());
}

std::string Form(const Json& form) {
  return Cell(form.at("formId")) + (form.at("editorId").is_null() ? "" : " " + Cell(form.at("editorId")));
}

std::string Forms(const Json& forms) {
  std::string text;
  // text is still empty only before the first form, so the break goes between forms; after the
  // loop, empty means there were none.
  for (const Json& form : forms) text += (text.empty() ? "" : "<br>") + Form(form);
  return text.empty() ? "none" : text;
}

// Writes the cells unescaped, so that they may hold tags such as <b> or <br>. Callers must pass
// values from the report through Cell, Form or Escape first; only fixed words go in bare.
void Row(std::ostream& out, std::initializer_list<std::string> cells, const char* tag = "td") {
  out << "<tr>";
  for (const std::string& cell : cells) out << "<" << tag << ">" << cell << "</" << tag << ">";
  out << "</tr>\n";
}

void Companions(std::ostream& out, const Json& companions) {
  out << "<details open><summary>Companions</summary>\n<table>\n";
  Row(out, {"role", "file", "found"}, "th");
  for (const Json& file : companions.at("files")) {
    // Null is the mark for not found. Position 0 is a real place, that of the first file.
    const bool found = !file["position"].is_null();
    Row(out, {Cell(file["role"]), Cell(file["file"]),
              found ? "position " + Cell(file["position"])
                    : std::string(file["required"].get<bool>() ? "<b class=bad>missing (required)</b>" : "missing")});
  }
  out << "</table>\n";
  // Only adds a notice: unlike in the plain text, the two tables below are written in this case as
  // well.
  if (!companions.at("setupRuns").get<bool>())
    out << "<p class=bad>A required companion is missing: no variants.</p>\n";
  out << "<h3>Base-race map</h3>\n<table>\n";
  Row(out, {"keyword", "base race", "entered"}, "th");
  for (const Json& pair : companions.at("baseRaces"))
    Row(out, {Form(pair["keyword"]), Form(pair["baseRace"]), pair["entered"].get<bool>() ? "yes" : "no"});
  out << "</table>\n<h3>List groups</h3>\n<table>\n";
  Row(out, {"#", "race companion list", "add-on companion list"}, "th");
  for (const Json& group : companions.at("listGroups")) {
    // Both returns have to be std::string, or the lambda's return type could not be deduced.
    const auto list = [](const Json& value) {
      if (value.is_null()) return std::string("companion absent");
      return Form(value) + (value["found"].get<bool>() ? " (" + Cell(value["entries"]) + " entries)" : " (missing)");
    };
    Row(out, {Cell(group["index"]), list(group["raceCompanionList"]), list(group["addonCompanionList"])});
  }
  out << "</table></details>\n";
}

void Directives(std::ostream& out, const Json& directives) {
  out << "<details open><summary>Directive blocks</summary>\n";
  for (const Json& mod : directives.at("mods")) {
    out << "<h3>" << Cell(mod["file"]) << " (position " << Cell(mod["position"]) << ")</h3>\n";
    // Skips the table for a mod without blocks, so that no header row stands over nothing.
    if (mod["blocks"].empty()) {
      out << "<p>No directive block.</p>\n";
      continue;
    }
    out << "<table class=blocks>\n";
    Row(out,
        {"group", "male folder", "female folder", "male fallback", "female fallback", "races", "ignored", "warnings"},
        "th");
    for (const Json& block : mod["blocks"]) {
      // Collected as HTML, with the values escaped by Cell on the way in, because Row does not
      // escape. With no items the cell stays empty.
      std::string ignored, warnings;
      for (const Json& item : block["ignored"]) ignored += Cell(item["what"]) + ": " + Cell(item["why"]) + "<br>";
      for (const Json& warning : block["warnings"]) warnings += "<span class=bad>" + Cell(warning) + "</span><br>";
      // A null folder or fallback shows as the dash from Cell.
      Row(out, {Cell(block["group"]), Cell(block["maleFolder"]), Cell(block["femaleFolder"]),
                Cell(block["maleFallback"]), Cell(block["femaleFallback"]), Forms(block["races"]), ignored, warnings});
    }
    out << "</table>\n";
  }
  for (const Json& cycle : directives.at("fallbackCycles"))
    out << "<p class=bad>" << Cell(cycle["warning"]) << "</p>\n";
  out << "</details>\n";
}

void Meshes(std::ostream& out, const Json& meshes) {
  out << "<details><summary>Archives and meshes per group</summary>\n<table>\n";
  Row(out, {"archive", "status", "meshes"}, "th");
  for (const Json& archive : meshes.at("archives"))
    Row(out, {Cell(archive["path"]), Cell(archive["status"]), Cell(archive["meshes"])});
  out << "</table>\n";
  for (const Json& group : meshes.at("groups")) {
    out << "<details><summary>" << Cell(group["group"]) << "</summary>\n<table>\n";
    Row(out, {"sex", "folder", "mesh", "where"}, "th");
    // One table serves both sexes, with sex as the JSON key and as the first cell. A folder
    // without meshes adds no row.
    for (const char* sex : {"male", "female"}) {
      const Json& folder = group[sex];
      for (const Json& file : folder["loose"]) Row(out, {sex, Cell(folder["folder"]), Cell(file), "loose"});
      // archive is a plain string, the key of the object, so it takes Escape and not Cell.
      for (const auto& [archive, files] : folder["archives"].items())
        for (const Json& file : files) Row(out, {sex, Cell(folder["folder"]), Cell(file), Escape(archive)});
    }
    out << "</table></details>\n";
  }
  out << "</details>\n";
}

void Armors(std::ostream& out, const Json& armors) {
  out << "<details open><summary>Variants per armor (" << armors.size() << ")</summary>\n";
  for (const Json& armor : armors) {
    out << "<h3>" << Form(armor) << "</h3>\n";
    if (armor.contains("note")) out << "<p class=bad>" << Cell(armor["note"]) << "</p>\n";
    // Cell escapes quotes too, so the value cannot end the attribute early.
    out << "<table class=armor data-armor=\"" << Cell(armor["formId"]) << "\">\n";
    Row(out, {"variant", "group", "source addon", "races", "model", "path", "from"}, "th");
    for (const Json& variant : armor["variants"]) {
      const Json models = variant.value("models", Json::array());
      // One table row per model, and one row even without models so that the variant still shows.
      // With three models, the first row has the four variant cells, each spanning three rows,
      // plus three model cells; the other two rows have only their model cells. That keeps to the
      // seven columns of the header.
      const std::size_t rows = models.empty() ? 1 : models.size();
      for (std::size_t k = 0; k < rows; ++k) {
        out << "<tr>";
        if (k == 0) {
          const std::string span = " rowspan=" + std::to_string(rows);
          out << "<td" << span << ">" << Cell(variant["addon"]) << "</td><td" << span << ">"
              << Cell(variant.value("group", Json())) << "</td><td" << span << ">"
              << (variant.contains("source") ? Form(variant["source"]) : "&ndash;") << "</td><td" << span << ">"
              << Forms(variant["races"]) << "</td>";
        }
        if (models.empty()) {
          // Takes the place of the model, path and from cells.
          out << "<td colspan=3>&ndash;</td>";
        } else {
          const Json& model = models[k];
          out << "<td>" << Cell(model["model"]) << "</td><td>" << Cell(model["path"]) << "</td><td>"
              << Cell(model["from"]) << "</td>";
        }
        out << "</tr>\n";
      }
    }
    out << "</table>\n";
  }
  out << "</details>\n";
}

}  // namespace

// Builds the page in memory and returns it as one string, so a missing section, for which at
// throws, leaves no half-made page behind. The helpers write their details sections into the same
// stream in the order of the calls, while the head and the closing tags are written here.
std::string ReportHtml(const Json& report) {
  std::ostringstream out;
  out << "<!DOCTYPE html>\n<html lang=en><head><meta charset=\"utf-8\"><title>RaceMeshForge preview</title>\n"
         "<style>body{font-family:sans-serif;margin:1em}table{border-collapse:collapse;margin:.5em 0}"
         "td,th{border:1px solid #bbb;padding:2px 6px;vertical-align:top;text-align:left}th{background:#eee}"
         "summary{font-size:1.2em;font-weight:bold;margin:.6em 0}.bad{color:#b00}</style></head><body>\n";
  out << "<h1>RaceMeshForge preview</h1>\n<p>Game folder: " << Cell(report.at("gameFolder")) << "</p>\n";
  const Json& loadOrder = report.at("loadOrder");
  if (!loadOrder["assumption"].is_null())
    out << "<p class=bad id=assumption><b>Assumed:</b> " << Cell(loadOrder["assumption"]) << "</p>\n";
  out << "<details><summary>Load order</summary>\n<p>" << Cell(loadOrder["source"]) << "</p>\n<table>\n";
  Row(out, {"#", "file", "master", "why there", "read", "description"}, "th");
  // description may be absent, and then the null default shows as a dash. The pre element keeps
  // the line breaks that GameText lets through.
  for (const Json& file : loadOrder["files"])
    Row(out, {Cell(file["position"]), Cell(file["file"]), file["master"].get<bool>() ? "yes" : "no", Cell(file["why"]),
              file["read"].get<bool>() ? "yes" : "<b class=bad>no</b>",
              "<pre>" + Cell(file.value("description", Json())) + "</pre>"});
  out << "</table>\n<p>Archive list: " << Cell(report.at("archiveList")["value"]) << " ("
      << Cell(report.at("archiveList")["source"]) << ")</p></details>\n";
  // An empty list leaves out the whole section, heading included.
  if (!report.at("problems").empty()) {
    out << "<details open><summary>Problems</summary><ul>\n";
    for (const Json& problem : report.at("problems")) out << "<li class=bad>" << Cell(problem) << "</li>\n";
    out << "</ul></details>\n";
  }
  Companions(out, report.at("companions"));
  Directives(out, report.at("directives"));
  Meshes(out, report.at("meshes"));
  Armors(out, report.at("armors"));
  out << "<details open><summary>Totals</summary>\n<table>\n";
  // Keys are escaped like values and shown as they are named in the JSON.
  for (const auto& [name, value] : report.at("totals").items()) Row(out, {Escape(name), Cell(value)});
  out << "</table></details>\n</body></html>\n";
  return out.str();
}

}  // namespace rmf::preview
