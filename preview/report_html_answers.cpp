/*
 * Writes the parts of the page that can be linked to and searched: the contents, the warnings, a
 * section per race and per armor, and the script that serves them. Links and sections meet through
 * the anchor in the report's JSON, which is the href on one side and the id on the other. The
 * private helpers build markup that the public functions place inside their own elements. Armor
 * sections join two lists by form ID. Keys the JSON may leave out are tested with contains or read
 * with a default.
 */
#include "preview/report_html_answers.h"

#include <map>
#include <string>

#include "preview/html_parts.h"

namespace rmf::preview {
namespace {

// Lists longer than this start closed, so that a large load order's page stays quick to read.
constexpr std::size_t kOpenListLimit = 50;

std::string Name(const Json& form) {
  return form.at("editorId").is_null() ? Cell(form.at("formId"))
                                       : Cell(form.at("editorId")) + " " + Cell(form.at("formId"));
}

// Works only for forms that carry an anchor, such as those made by Linked in report_json.cpp; for
// a plain form at() throws.
std::string Link(const Json& form) { return "<a href=\"#" + Cell(form.at("anchor")) + "\">" + Name(form) + "</a>"; }

// Becomes the data-search attribute that the filter script looks in, so part of either the form ID
// or the editor ID finds the section.
std::string SearchText(const Json& form) {
  return Cell(form.at("formId")) + (form.at("editorId").is_null() ? "" : " " + Cell(form.at("editorId")));
}

// The summary is written as it stands and may hold markup, as the "Not served" headings do. A list
// of 50 armors starts open, one of 51 closed.
void ArmorList(std::ostream& out, const std::string& summary, const Json& armors) {
  out << "<details class=list" << (armors.size() <= kOpenListLimit ? " open" : "") << "><summary>" << summary
      << "</summary>\n<p>";
  bool first = true;
  for (const Json& armor : armors) {
    out << (first ? "" : ", ") << Link(armor);
    first = false;
  }
  out << "</p></details>\n";
}

// One line per lookup step, in the order given, with the places found in bold. A step for group A
// with a null key and nothing found reads 'A': (placeholder: no folder), then a dash and "not
// there".
std::string TriedText(const Json& tried) {
  std::string text;
  for (const Json& step : tried) {
    const Json& found = step.at("found");
    std::string where;
    for (const Json& place : found) where += (where.empty() ? "" : ", ") + Cell(place);
    // The std::string around the quote is needed: without it two character pointers would be
    // added, which does not compile.
    text += (text.empty() ? "" : "<br>") + std::string("'") + Cell(step.at("group")) +
            "': " + (step.at("key").is_null() ? std::string("(placeholder: no folder)") : Cell(step.at("key"))) +
            " &ndash; " + (where.empty() ? std::string("not there") : "<b>" + where + "</b>");
  }
  return text;
}

std::string PathText(const Json& path) { return path.is_null() ? "(none)" : Cell(path); }

void VariantTable(std::ostream& out, const Json& armor) {
  if (armor.contains("note")) out << "<p class=bad>" << Cell(armor["note"]) << "</p>\n";
  out << "<table class=armor data-armor=\"" << Cell(armor["formId"]) << "\">\n";
  Row(out,
      {"variant", "group", "source addon", "races (and where each came from)", "model", "path", "from", "keys tried"},
      "th");
  for (const Json& variant : armor["variants"]) {
    // A variant that was not paired has no models key. The static empty array gives the reference
    // something to bind to, so the models of the others need no copy.
    static const Json kNoModels = Json::array();
    const Json& models = variant.contains("models") ? variant.at("models") : kNoModels;
    const std::size_t rows = models.empty() ? 1 : models.size();
    std::string races;
    // Only paired variants have racesFrom. It tells where each race came from, so it is used
    // instead of the bare list.
    if (variant.contains("racesFrom")) {
      for (const Json& from : variant["racesFrom"]) races += (races.empty() ? "" : "<br>") + Cell(from);
    } else {
      races = Forms(variant["races"]);
    }
    // Decided by races, not by racesFrom, and it replaces whatever text was built above.
    if (variant["races"].empty())
      races = "none" + (variant.contains("racesWhyNone") ? ": " + Cell(variant["racesWhyNone"]) : "");
    for (std::size_t k = 0; k < rows; ++k) {
      out << "<tr>";
      // The first row holds the four cells shared by the whole variant. With three models they get
      // a rowspan of 3, and rows two and three write just their four model cells, which keeps the
      // table at eight columns.
      if (k == 0) {
        const std::string span = " rowspan=" + std::to_string(rows);
        out << "<td" << span << ">" << Cell(variant["addon"]) << "</td><td" << span << ">"
            << Cell(variant.value("group", Json())) << "</td><td" << span << ">"
            << (variant.contains("source") ? Form(variant["source"]) : "&ndash;") << "</td><td" << span << ">" << races
            << "</td>";
      }
      // Spans model, path, from and keys tried. The row count was raised to 1 for this case, so
      // the variant still gets its line.
      if (models.empty()) {
        out << "<td colspan=4>&ndash;</td>";
      } else {
        const Json& model = models[k];
        out << "<td>" << Cell(model["model"]) << "</td><td>" << PathText(model["path"]) << "</td><td>"
            << Cell(model["from"]) << "</td><td>" << TriedText(model["tried"]) << "</td>";
      }
      out << "</tr>\n";
    }
  }
  out << "</table>\n";
}

}  // namespace

// The links use fixed ids for the main sections and anchors for the races. The filter box made
// here is the one HtmlScript looks up by id, so it must be on the page before the script.
void HtmlContents(std::ostream& out, const Json& report) {
  const Json& outcomes = report.at("outcomes");
  out << "<nav id=contents><h2>Contents</h2>\n<ul>\n<li><a href=\"#load-order\">Load order</a></li>\n";
  if (!report.at("problems").empty())
    out << "<li><a href=\"#problems\">Problems (" << report.at("problems").size() << ")</a></li>\n";
  out << "<li><a href=\"#warnings\">Warnings (" << report.at("warnings").size() << ")</a></li>\n"
      << "<li><a href=\"#companions\">Companions</a></li>\n<li><a href=\"#directives\">Directive blocks</a></li>\n"
      << "<li><a href=\"#meshes\">Archives and meshes per group</a></li>\n"
      << "<li><a href=\"#races\">Races named in directive blocks (" << report.at("races").size() << ")</a>\n<ul>\n";
  for (const Json& race : report.at("races")) {
    out << "<li>" << Link(race) << ": served in " << race["served"].size() << " armor(s)";
    if (race.contains("why")) out << " &ndash; <span class=bad>" << Cell(race["why"]) << "</span>";
    out << "</li>\n";
  }
  out << "</ul></li>\n<li><a href=\"#armors\">Armors (" << Cell(outcomes["totals"]["armors"]) << ", "
      << Cell(outcomes["totals"]["armorsWithVariants"]) << " with variants)</a></li>\n"
      << "<li><a href=\"#totals\">Totals</a></li>\n</ul>\n"
      << "<p><label>Filter races and armors: <input id=filter type=search placeholder=\"name or form ID\"></label> "
         "<small>(needs scripts; the browser's own find works too)</small></p></nav>\n";
}

// The section is written even when there are no warnings, since the contents link to it in either
// case.
void HtmlWarnings(std::ostream& out, const Json& warnings) {
  out << "<details id=warnings open><summary>Warnings (" << warnings.size() << ")</summary>\n";
  if (warnings.empty()) out << "<p>None: nothing a directive block asks for is dropped.</p>\n";
  if (!warnings.empty()) {
    out << "<table>\n";
    Row(out, {"where", "warning"}, "th");
    for (const Json& warning : warnings)
      Row(out, {Cell(warning["where"]), "<span class=bad>" + Cell(warning["warning"]) + "</span>"});
    out << "</table>\n";
  }
  out << "</details>\n";
}

void HtmlRaces(std::ostream& out, const Json& races) {
  out << "<details id=races open><summary>Races named in directive blocks (" << races.size() << ")</summary>\n";
  if (races.empty()) out << "<p>No directive block names a race.</p>\n";
  for (const Json& race : races) {
    // The id and the search text sit on the same element, so the filter hides a race as a whole,
    // its armor lists included.
    out << "<details class=race-entry id=\"" << Cell(race["anchor"]) << "\" data-search=\"" << SearchText(race)
        << "\"><summary>" << Name(race) << ": served in " << race["served"].size()
        << " armor(s)</summary>\n<p>Named in: ";
    bool first = true;
    for (const Json& place : race["namedIn"]) {
      out << (first ? "" : "; ") << Cell(place["file"]) << ", block '" << Cell(place["group"]) << "'";
      first = false;
    }
    out << "<br>Listed now by group(s): ";
    // The flag is set again for the second list. If it is still true after that loop, no group
    // lists the race now.
    first = true;
    for (const Json& group : race["groups"]) {
      out << (first ? "" : ", ") << "'" << Cell(group) << "'";
      first = false;
    }
    if (first) out << "none";
    out << "<br>Stands for (through the base-race map): " << Forms(race["standsFor"]) << "</p>\n";
    if (race.contains("why")) out << "<p class=bad>No armor can serve it: " << Cell(race["why"]) << "</p>\n";
    if (!race["served"].empty()) {
      ArmorList(out, "Served in " + std::to_string(race["served"].size()) + " armor(s)", race["served"]);
    }
    // Armors are split by reason, so the limit for open lists applies to each reason, not to the
    // race's total.
    for (const Json& reason : race["notServed"]) {
      ArmorList(out,
                "Not served in " + std::to_string(reason["armors"].size()) + " armor(s): <span class=bad>" +
                    Cell(reason["why"]) + "</span>",
                reason["armors"]);
    }
    out << "</details>\n";
  }
  out << "</details>\n";
}

void HtmlArmors(std::ostream& out, const Json& outcomes, const Json& variantArmors) {
  // Holds pointers into variantArmors for the length of this call, which avoids copying the
  // variants. If a form ID came twice, the later entry would win.
  std::map<std::string, const Json*> variantsOf;
  for (const Json& armor : variantArmors) variantsOf[armor.at("formId").get<std::string>()] = &armor;
  const Json& armors = outcomes.at("armors");
  out << "<details id=armors open><summary>Armors (" << armors.size() << ")</summary>\n";
  for (const Json& armor : armors) {
    const bool none = armor["variants"].get<std::size_t>() == 0;
    out << "<details class=armor-entry id=\"" << Cell(armor["anchor"]) << "\" data-search=\"" << SearchText(armor)
        << "\"><summary>" << Name(armor) << ": " << (none ? "<span class=bad>" : "") << Cell(armor["why"])
        << (none ? "</span>" : "") << "</summary>\n<table class=addons>\n";
    Row(out, {"addon", "eligible"}, "th");
    for (const Json& addon : armor["addons"]) {
      Row(out, {Form(addon), addon["eligible"].get<bool>() ? std::string("yes")
                                                           : "<span class=bad>no: " + Cell(addon["why"]) + "</span>"});
    }
    if (armor["addons"].empty()) Row(out, {"none", "&ndash;"});
    out << "</table>\n";
    // An armor with no entry in the variant list ends after its addons table.
    const auto variants = variantsOf.find(armor["formId"].get<std::string>());
    if (variants != variantsOf.end()) VariantTable(out, *variants->second);
    out << "</details>\n";
  }
  out << "</details>\n";
}

// openTarget runs once at load and again on each hash change. It opens the target and the details
// elements around it before scrolling, as a target inside a closed one cannot be seen. The filter
// compares both sides in lower case, and an empty box shows everything again.
void HtmlScript(std::ostream& out) {
  out << "<script>\n"
         "function openTarget(){var id=decodeURIComponent(location.hash.slice(1));if(!id)return;"
         "var e=document.getElementById(id);if(!e)return;"
         "for(var p=e;p;p=p.parentElement)if(p.tagName==='DETAILS')p.open=true;e.scrollIntoView();}\n"
         "addEventListener('hashchange',openTarget);openTarget();\n"
         "document.getElementById('filter').addEventListener('input',function(){"
         "var q=this.value.trim().toLowerCase();"
         "document.querySelectorAll('[data-search]').forEach(function(e){"
         "e.hidden=q!==''&&e.getAttribute('data-search').toLowerCase().indexOf(q)<0;});});\n"
         "</script>\n";
}

}  // namespace rmf::preview
