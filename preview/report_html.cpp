// The HTML page: one file with its style and a small script inline, a table of contents, a
// <details> section per part of the report, per race and per armor; readable without the script.
#include <ostream>

#include "preview/html_parts.h"
#include "preview/report_html_answers.h"
#include "preview/report_text.h"

namespace rmf::preview {
namespace {

// A group folder; null is the plugin's placeholder for a folder left empty or refused.
std::string FolderCell(const Json& folder) {
  // Both branches give finished markup, so callers hand the result to Row as it stands.
  return folder.is_null() ? "<i>(placeholder: no folder, the fallback is used)</i>" : Cell(folder);
}

void Companions(std::ostream& out, const Json& companions) {
  out << "<details id=companions open><summary>Companions</summary>\n<table>\n";
  Row(out, {"role", "file", "found"}, "th");
  for (const Json& file : companions.at("files")) {
    // The position is an optional that report_json.cpp writes as null when unset, so null means
    // absent, while position 0 still counts as found.
    const bool found = !file["position"].is_null();
    Row(out, {Cell(file["role"]), Cell(file["file"]),
              found ? "position " + Cell(file["position"])
                    : std::string(file["required"].get<bool>() ? "<b class=bad>missing (required)</b>" : "missing")});
  }
  out << "</table>\n";
  if (!companions.at("setupRuns").get<bool>())
    out << "<p class=bad>A required companion is missing: no variants.</p>\n";
  out << "<h3>Base-race map</h3>\n<table>\n";
  Row(out, {"keyword", "base race", "entered"}, "th");
  for (const Json& pair : companions.at("baseRaces"))
    Row(out, {Form(pair["keyword"]), Form(pair["baseRace"]), pair["entered"].get<bool>() ? "yes" : "no"});
  out << "</table>\n<h3>List groups</h3>\n<table>\n";
  Row(out, {"#", "race companion list", "add-on companion list"}, "th");
  for (const Json& group : companions.at("listGroups")) {
    // Null has to be answered first, because indexing a const null value by key throws. The entry
    // count is read only for a found list, as ToJson leaves the entries key out when no count is
    // set.
    const auto list = [](const Json& value) {
      if (value.is_null()) return std::string("companion absent");
      return Form(value) + (value["found"].get<bool>() ? " (" + Cell(value["entries"]) + " entries)" : " (missing)");
    };
    Row(out, {Cell(group["index"]), list(group["raceCompanionList"]), list(group["addonCompanionList"])});
  }
  out << "</table></details>\n";
}

void Directives(std::ostream& out, const Json& directives) {
  out << "<details id=directives open><summary>Directive blocks</summary>\n";
  for (const Json& mod : directives.at("mods")) {
    out << "<h3>" << Cell(mod["file"]) << " (position " << Cell(mod["position"]) << ")</h3>\n";
    // Written before the check for blocks, so a mod with no block still shows its warnings.
    for (const Json& warning : mod["warnings"]) out << "<p class=bad>" << Cell(warning) << "</p>\n";
    if (mod["blocks"].empty()) {
      out << "<p>No directive block.</p>\n";
      // Leaves out the table, which would otherwise be a header with no rows.
      continue;
    }
    out << "<table class=blocks>\n";
    Row(out,
        {"group", "male folder", "female folder", "male fallback", "female fallback", "races", "ignored", "warnings"},
        "th");
    for (const Json& block : mod["blocks"]) {
      std::string ignored, warnings;
      // Each list collapses into one cell, with a line break after each item; an empty list leaves
      // an empty cell.
      for (const Json& item : block["ignored"]) ignored += Cell(item["what"]) + ": " + Cell(item["why"]) + "<br>";
      for (const Json& warning : block["warnings"]) warnings += "<span class=bad>" + Cell(warning) + "</span><br>";
      Row(out, {Cell(block["group"]), FolderCell(block["maleFolder"]), FolderCell(block["femaleFolder"]),
                Cell(block["maleFallback"]), Cell(block["femaleFallback"]), Forms(block["races"]), ignored, warnings});
    }
    out << "</table>\n";
  }
  // Unread files and fallback cycles follow the mods as plain warning lines. Their other members,
  // such as a cycle's chain, appear only in the JSON.
  for (const Json& file : directives.at("unreadFiles")) out << "<p class=bad>" << Cell(file["warning"]) << "</p>\n";
  for (const Json& cycle : directives.at("fallbackCycles"))
    out << "<p class=bad>" << Cell(cycle["warning"]) << "</p>\n";
  out << "</details>\n";
}

// The section and the groups nested in it start closed, since neither carries the open attribute.
// Each group gets one table for both sexes, male rows first.
void Meshes(std::ostream& out, const Json& meshes) {
  out << "<details id=meshes><summary>Archives and meshes per group</summary>\n<table>\n";
  Row(out, {"archive", "status", "meshes"}, "th");
  for (const Json& archive : meshes.at("archives"))
    Row(out, {Cell(archive["path"]), Cell(archive["status"]), Cell(archive["meshes"])});
  out << "</table>\n";
  for (const Json& group : meshes.at("groups")) {
    out << "<details><summary>" << Cell(group["group"]) << "</summary>\n<table>\n";
    Row(out, {"sex", "folder", "mesh", "where"}, "th");
    std::string warnings;
    for (const char* sex : {"male", "female"}) {
      const Json& folder = group[sex];
      const std::string name = FolderCell(folder["folder"]);
      for (const Json& file : folder["loose"]) Row(out, {sex, name, Cell(file), "loose"});
      // items() yields the archive's name as a plain string, hence Escape here, where Cell takes a
      // Json value. A mesh found in two archives gets two rows.
      for (const auto& [archive, files] : folder["archives"].items())
        for (const Json& file : files) Row(out, {sex, name, Cell(file), Escape(archive)});
      // Without this row a folder with neither loose nor archived meshes would be missing from the
      // table.
      if (folder["loose"].empty() && folder["archives"].empty()) Row(out, {sex, name, "no mesh", "&ndash;"});
      // Held back until the table is closed, because a paragraph may not stand between table rows.
      for (const Json& warning : folder["warnings"]) warnings += "<p class=bad>" + Cell(warning) + "</p>\n";
    }
    out << "</table>\n" << warnings << "</details>\n";
  }
  out << "</details>\n";
}

}  // namespace

// Writes the page from top to bottom in one pass. The ids set here and in the functions it calls
// are the targets of the links in HtmlContents, so an id changed on one side must change on the
// other. A missing top-level member makes at() throw, by which time part of the page may already
// be written.
void WriteReportHtml(std::ostream& out, const Json& report) {
  out << "<!DOCTYPE html>\n<html lang=en><head><meta charset=\"utf-8\"><title>RaceMeshForge preview</title>\n"
         "<style>body{font-family:sans-serif;margin:1em}table{border-collapse:collapse;margin:.5em 0}"
         "td,th{border:1px solid #bbb;padding:2px 6px;vertical-align:top;text-align:left}th{background:#eee}"
         "summary{font-size:1.2em;font-weight:bold;margin:.6em 0}.bad{color:#b00}</style></head><body>\n";
  out << "<h1>RaceMeshForge preview</h1>\n<p>Game folder: " << Cell(report.at("gameFolder")) << "</p>\n";
  HtmlContents(out, report);
  const Json& loadOrder = report.at("loadOrder");
  // Stands outside the closed load order section, so the assumption shows without opening
  // anything.
  if (!loadOrder["assumption"].is_null())
    out << "<p class=bad id=assumption><b>Assumed:</b> " << Cell(loadOrder["assumption"]) << "</p>\n";
  out << "<a id=load-order></a>";
  out << "<details><summary>Load order</summary>\n<p>" << Cell(loadOrder["source"]) << "</p>\n<table>\n";
  Row(out, {"#", "file", "master", "why there", "read", "description"}, "th");
  // The description key exists only for files that have one, so value() puts null in its place;
  // indexing a const object by an absent key is undefined behaviour.
  for (const Json& file : loadOrder["files"])
    Row(out, {Cell(file["position"]), Cell(file["file"]), file["master"].get<bool>() ? "yes" : "no", Cell(file["why"]),
              file["read"].get<bool>() ? "yes" : "<b class=bad>no</b>",
              "<pre>" + Cell(file.value("description", Json())) + "</pre>"});
  out << "</table>\n<p>Archive list: " << Cell(report.at("archiveList")["value"]) << " ("
      << Cell(report.at("archiveList")["source"]) << ")</p></details>\n";
  // HtmlContents tests the same condition before it links here, so link and target appear together
  // or not at all.
  if (!report.at("problems").empty()) {
    out << "<details id=problems open><summary>Problems</summary><ul>\n";
    for (const Json& problem : report.at("problems")) out << "<li class=bad>" << Cell(problem) << "</li>\n";
    out << "</ul></details>\n";
  }
  HtmlWarnings(out, report.at("warnings"));
  HtmlRaces(out, report.at("races"));
  // Takes two lists matched by form ID: the outcomes hold each armor's reason and addons, the
  // armors hold the variants.
  HtmlArmors(out, report.at("outcomes"), report.at("armors"));
  Companions(out, report.at("companions"));
  Directives(out, report.at("directives"));
  Meshes(out, report.at("meshes"));
  out << "<details id=totals open><summary>Totals</summary>\n<table>\n";
  // Lists whatever keys the totals hold, so a count added there shows up with no change here.
  for (const auto& [name, value] : report.at("totals").items()) Row(out, {Escape(name), Cell(value)});
  out << "</table></details>\n";
  // Must follow the sections: the script runs as soon as it is read and looks up the filter box
  // and the linked section at once.
  HtmlScript(out);
  out << "</body></html>\n";
}

}  // namespace rmf::preview
