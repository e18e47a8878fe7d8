/*
 * Prints the finished JSON report from top to bottom as indented plain text. WriteReportText fixes
 * the order of the parts and hands each printing helper its piece of the JSON; the helpers share
 * nothing but the stream. Str, FormText, FolderText and TriedText turn single values into words,
 * so the wording for null and placeholders is mostly settled there. Nothing is looked up in the
 * load order here: a fact must already be in the JSON to be printed.
 */
#include "preview/report_text.h"

#include <ostream>

namespace rmf::preview {
namespace {

// Null becomes a dash, and a string is taken without quotes, since dump would add JSON quotes and
// escapes. Numbers and booleans go through dump, so 3 prints as 3 and true as true.
std::string Str(const Json& value) {
  if (value.is_null()) return "-";
  if (value.is_string()) return value.get<std::string>();
  return value.dump();
}

// Reads just formId and editorId, so a whole armor, addon or race entry can be passed as well as a
// bare form. A null editorId leaves the ID alone, with no trailing space.
std::string FormText(const Json& form) {
  return Str(form.at("formId")) + (form.at("editorId").is_null() ? "" : " " + Str(form.at("editorId")));
}

void ListForms(std::ostream& out, const Json& forms) {
  bool first = true;
  for (const Json& form : forms) {
    out << (first ? "" : ", ") << FormText(form);
    first = false;
  }
  if (first) out << "none";
}

// The quotes mark a real folder name, so it cannot be mistaken for the placeholder wording that
// null gets.
std::string FolderText(const Json& folder) {
  return folder.is_null() ? "(placeholder: no folder, the fallback is used)" : "'" + Str(folder) + "'";
}

// Steps are joined with semicolons and the places of one step with commas. A step with key a found
// in loose and x.bsa, followed by one with a null key found nowhere, gives: a in loose, x.bsa;
// (placeholder) not there.
std::string TriedText(const Json& tried) {
  std::string text;
  for (const Json& step : tried) {
    std::string where;
    for (const Json& place : step["found"]) where += (where.empty() ? "" : ", ") + Str(place);
    text += (text.empty() ? "" : "; ") + (step["key"].is_null() ? "(placeholder)" : Str(step["key"])) + " " +
            (where.empty() ? "not there" : "in " + where);
  }
  return text;
}

void Warnings(std::ostream& out, const Json& warnings) {
  // The count is printed even when it is zero, so a reader can tell no warnings from a part left
  // out.
  out << "Warnings (" << warnings.size() << ")\n";
  for (const Json& warning : warnings) out << "  " << Str(warning["where"]) << ": " << Str(warning["warning"]) << "\n";
}

void Races(std::ostream& out, const Json& races) {
  out << "Races named in directive blocks\n";
  for (const Json& race : races) {
    out << "  " << FormText(race) << ": served in " << race["served"].size() << " armor(s); stands for ";
    ListForms(out, race["standsFor"]);
    out << "\n";
    // operator[] on a const Json must not be asked for an absent key, so this key, which an entry
    // may lack, is tested with contains first.
    if (race.contains("why")) out << "    no armor can serve it: " << Str(race["why"]) << "\n";
    for (const Json& armor : race["served"]) out << "    served in " << FormText(armor) << "\n";
    for (const Json& reason : race["notServed"]) {
      out << "    not served in " << reason["armors"].size() << " armor(s): " << Str(reason["why"]) << "\n";
      for (const Json& armor : reason["armors"]) out << "      " << FormText(armor) << "\n";
    }
  }
}

// Every armor with its outcome; the addons of an armor are listed when one is not eligible.
void Outcomes(std::ostream& out, const Json& outcomes) {
  out << "Armors and their outcome\n";
  for (const Json& armor : outcomes["armors"]) {
    out << "  " << FormText(armor) << ": " << Str(armor["why"]) << "\n";
    // Only addons with eligible false are printed. An armor whose addons are all eligible
    // therefore takes a single line.
    for (const Json& addon : armor["addons"])
      if (!addon["eligible"].get<bool>())
        out << "    addon " << FormText(addon) << " not eligible: " << Str(addon["why"]) << "\n";
  }
}

void Companions(std::ostream& out, const Json& companions) {
  out << "Companions\n";
  for (const Json& file : companions.at("files")) {
    out << "  " << Str(file["role"]) << " " << Str(file["file"]) << ": "
        << (file["position"].is_null() ? (file["required"].get<bool>() ? "MISSING (required)" : "missing (optional)")
                                       : "found at position " + Str(file["position"]))
        << "\n";
  }
  // Stops before the map and the list groups, so those two keys are not read when the setup does
  // not run.
  if (!companions.at("setupRuns").get<bool>()) {
    out << "  A required companion is missing: the plugin makes no variants.\n";
    return;
  }
  out << "Base-race map (keyword -> base race)\n";
  for (const Json& pair : companions.at("baseRaces")) {
    out << "  " << FormText(pair["keyword"]) << (pair["keyword"]["found"].get<bool>() ? "" : " (missing)") << " -> "
        << FormText(pair["baseRace"]) << (pair["baseRace"]["found"].get<bool>() ? "" : " (missing)")
        << (pair["entered"].get<bool>() ? "" : "  [not entered]") << "\n";
  }
  out << "List groups (race companion list + add-on companion list -> merged list)\n";
  for (const Json& group : companions.at("listGroups")) {
    out << "  " << Str(group["index"]) << ":";
    for (const char* key : {"raceCompanionList", "addonCompanionList"}) {
      const Json& list = group[key];
      out << "  ";
      // Null stands for an absent companion. A list that was not found still has its form ID and
      // prints as missing, and its entry count is read only when found is true.
      if (list.is_null()) {
        out << "(companion absent)";
      } else {
        out << FormText(list) << (list["found"].get<bool>() ? " (" + Str(list["entries"]) + " entries)" : " (missing)");
      }
    }
    out << "\n";
  }
}

// Warnings come from four places: the mod, its blocks, unreadFiles and fallbackCycles. The last
// two are kept outside the mods in the JSON, so they are printed after all of them.
void Directives(std::ostream& out, const Json& directives) {
  out << "Directive blocks\n";
  for (const Json& mod : directives.at("mods")) {
    out << "  " << Str(mod["file"]) << " (position " << Str(mod["position"]) << "): " << mod["blocks"].size()
        << " block(s)\n";
    for (const Json& warning : mod["warnings"]) out << "    WARNING: " << Str(warning) << "\n";
    for (const Json& block : mod["blocks"]) {
      out << "    group '" << Str(block["group"]) << "': folders male " << FolderText(block["maleFolder"])
          << ", female " << FolderText(block["femaleFolder"]) << "; fallbacks male '" << Str(block["maleFallback"])
          << "', female '" << Str(block["femaleFallback"]) << "'\n      races: ";
      ListForms(out, block["races"]);
      out << "\n";
      for (const Json& ignored : block["ignored"])
        out << "      ignored: " << Str(ignored["what"]) << ": " << Str(ignored["why"]) << "\n";
      for (const Json& warning : block["warnings"]) out << "      WARNING: " << Str(warning) << "\n";
    }
  }
  for (const Json& file : directives.at("unreadFiles")) out << "  WARNING: " << Str(file["warning"]) << "\n";
  for (const Json& cycle : directives.at("fallbackCycles")) out << "  WARNING: " << Str(cycle["warning"]) << "\n";
}

void Meshes(std::ostream& out, const Json& meshes) {
  out << "Archives\n";
  for (const Json& archive : meshes.at("archives"))
    out << "  " << Str(archive["path"]) << ": " << Str(archive["status"]) << ", " << Str(archive["meshes"])
        << " mesh(es)\n";
  out << "Meshes per group\n";
  for (const Json& group : meshes.at("groups")) {
    out << "  " << Str(group["group"]) << "\n";
    for (const char* sex : {"male", "female"}) {
      const Json& folder = group[sex];
      out << "    " << sex << " folder " << FolderText(folder["folder"]) << ": " << folder["loose"].size() << " loose";
      // archives maps an archive to the array of its meshes. This pass puts the counts on the
      // folder's line, for example 2 loose, 5 in x.bsa; the second pass below prints the names.
      for (const auto& [archive, files] : folder["archives"].items()) out << ", " << files.size() << " in " << archive;
      out << "\n";
      for (const Json& file : folder["loose"]) out << "      loose: " << Str(file) << "\n";
      for (const auto& [archive, files] : folder["archives"].items())
        for (const Json& file : files) out << "      " << archive << ": " << Str(file) << "\n";
      for (const Json& warning : folder["warnings"]) out << "      WARNING: " << Str(warning) << "\n";
    }
  }
}

void Armors(std::ostream& out, const Json& armors) {
  out << "Variants per armor\n";
  for (const Json& armor : armors) {
    out << "  armor " << FormText(armor) << ": " << armor["variants"].size() << " variant(s)\n";
    if (armor.contains("note")) out << "    NOTE: " << Str(armor["note"]) << "\n";
    for (const Json& variant : armor["variants"]) {
      out << "    " << Str(variant["addon"]);
      if (variant.contains("group"))
        out << " for group '" << Str(variant["group"]) << "' from addon " << FormText(variant["source"]);
      out << "\n      races: ";
      ListForms(out, variant["races"]);
      if (variant.contains("racesWhyNone")) out << " (" << Str(variant["racesWhyNone"]) << ")";
      out << "\n";
      // An empty array as the default turns a missing key into a loop without rounds.
      for (const Json& from : variant.value("racesFrom", Json::array())) out << "        " << Str(from) << "\n";
      for (const Json& model : variant.value("models", Json::array())) {
        out << "      " << Str(model["model"]) << ": " << (model["path"].is_null() ? "(none)" : Str(model["path"]))
            << "  <- " << Str(model["from"]) << "  [tried: " << TriedText(model["tried"]) << "]\n";
        if (model.contains("previewExpected"))
          out << "        NOTE: the preview's own resolution gives " << Str(model["previewExpected"]) << "\n";
      }
    }
  }
}

}  // namespace

// Sections are fetched with at, which throws when one is missing; by then the parts before it are
// already on the stream. A caller that needs all or nothing has to buffer the output.
void WriteReportText(std::ostream& out, const Json& report) {
  out << "RaceMeshForge preview of " << Str(report.at("gameFolder")) << "\n";
  const Json& loadOrder = report.at("loadOrder");
  if (!loadOrder["assumption"].is_null()) out << "ASSUMED: " << Str(loadOrder["assumption"]) << "\n";
  out << "Load order (" << Str(loadOrder["source"]) << ")\n";
  for (const Json& file : loadOrder["files"])
    out << "  " << Str(file["position"]) << "  " << Str(file["file"])
        << (file["master"].get<bool>() ? "  [master]" : "") << (file["read"].get<bool>() ? "" : "  [not read]") << "  ("
        << Str(file["why"]) << ")\n";
  out << "Archive list: " << Str(report.at("archiveList")["value"]) << " (" << Str(report.at("archiveList")["source"])
      << ")\n";
  if (!report.at("problems").empty()) {
    out << "Problems\n";
    for (const Json& problem : report.at("problems")) out << "  " << Str(problem) << "\n";
  }
  Warnings(out, report.at("warnings"));
  Companions(out, report.at("companions"));
  Directives(out, report.at("directives"));
  Meshes(out, report.at("meshes"));
  Races(out, report.at("races"));
  Outcomes(out, report.at("outcomes"));
  Armors(out, report.at("armors"));
  out << "Totals\n";
  // Prints whatever keys the object holds, so a total added to the JSON appears here under its
  // JSON key without a change.
  for (const auto& [name, value] : report.at("totals").items()) out << "  " << name << ": " << Str(value) << "\n";
  const Json& game = report.at("game");
  // pluginError is shown only when the plugin did not load, while diagnostics are printed in
  // either case.
  if (!game["pluginLoaded"].get<bool>()) out << "The plugin did not load: " << Str(game["pluginError"]) << "\n";
  for (const Json& diagnostic : game["diagnostics"]) out << "Game diagnostic: " << Str(diagnostic) << "\n";
}

}  // namespace rmf::preview
