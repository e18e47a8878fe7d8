/*
 * Turns a finished report into a run of calls on a Page, which may write plain text or HTML.
 * WriteReportPage drives it: it begins the page, writes the contents that ContentsOf builds, calls
 * the Show functions in page order and ends the page. The functions share nothing but the page, so
 * each closes what it opens, innermost first, before it returns. The contents and the parts meet
 * only through ids and conditions: a link needs a part opened with the same id, and a part left
 * out when empty must lose its link on the same test.
 */
#include "preview/report_page.h"

#include "preview/report_page_answers.h"
#include "preview/report_page_changes.h"
#include "preview/report_values.h"

namespace rmf::preview {
namespace {

// The parts of the page, each with its id, in the order the page shows them.
constexpr char kLoadOrder[] = "load-order";
constexpr char kProblems[] = "problems";
constexpr char kWarnings[] = "warnings";
constexpr char kCompanions[] = "companions";
constexpr char kDirectives[] = "directives";
constexpr char kMeshes[] = "meshes";
constexpr char kTotals[] = "totals";
constexpr char kGame[] = "game";

// The inner parentheses make a std::string first; title + " (" alone would try to add two
// character pointers and not compile. Count("Warnings", 3) gives "Warnings (3)".
std::string Count(const char* title, std::size_t count) { return title + (" (" + std::to_string(count) + ")"); }

Text PartLink(const char* id, std::string title) { return Text().Link(std::move(title), id); }

// Builds the links in the order WriteReportPage writes the parts. Changes and problems are
// conditional here exactly as they are there; a line without its part would link to nothing.
std::vector<ContentsLine> ContentsOf(const Report& report) {
  std::vector<ContentsLine> lines;
  if (report.changes) lines.push_back({PartLink(kChangesPart, "Changes since " + report.changes->since), {}});
  lines.push_back({PartLink(kLoadOrder, "Load order"), {}});
  if (!report.problems.empty()) lines.push_back({PartLink(kProblems, Count("Problems", report.problems.size())), {}});
  lines.push_back({PartLink(kWarnings, Count("Warnings", report.warnings.size())), {}});
  // The ids "races" and "armors" are written out here and again in ShowRaces and ShowArmors, so a
  // change to one must be made in both places.
  ContentsLine races{PartLink("races", Count("Races named in directive blocks", report.races.size())), {}};
  for (const RaceAnswer& race : report.races) {
    // Links to the race's own entry rather than to the part: ShowRace opens that entry with the
    // same RaceAnchor of the same form ID.
    Text line = Text()
                    .Link(FormText(race.race), RaceAnchor(race.race.formId))
                    .Add(": served in " + std::to_string(race.served.size()) + " armor(s)");
    if (race.why) line.Add(" - ").Bad(*race.why);
    races.below.push_back(std::move(line));
  }
  lines.push_back(std::move(races));
  // The two numbers come from the outcome totals, not from counting a list: 120 armors of which 45
  // have variants read "Armors (120, 45 with variants)".
  lines.push_back(
      {PartLink("armors", "Armors (" + std::to_string(report.outcomes.totals.armors) + ", " +
                              std::to_string(report.outcomes.totals.armorsWithVariants) + " with variants)"),
       {}});
  lines.push_back({PartLink(kCompanions, "Companions"), {}});
  lines.push_back({PartLink(kDirectives, "Directive blocks"), {}});
  lines.push_back({PartLink(kMeshes, "Archives and meshes per group"), {}});
  lines.push_back({PartLink(kTotals, "Totals"), {}});
  return lines;
}

Text YesNo(bool yes) { return yes ? "yes" : "no"; }

void ShowLoadOrder(Page& page, const LoadOrderSection& loadOrder, const ArchiveListSection& archiveList) {
  page.OpenPart(kLoadOrder, "Load order", false);
  page.Line(loadOrder.source);
  page.OpenTable({"#", "file", "master", "why there", "read", "description"}, {});
  for (const LoadOrderFileEntry& file : loadOrder.files) {
    // A file that was not read is marked bad. A missing description and an empty one both give an
    // empty cell, so the optional is tested before its text is looked at.
    page.Row({std::to_string(file.position), file.file, YesNo(file.master), file.why,
              file.read ? Text("yes") : Text().Bad("no"),
              file.description && !file.description->empty() ? Text().Pre(*file.description) : Text()});
  }
  page.CloseTable();
  // An archive list without a value shows as "-", with its source still named after it.
  page.Line("Archive list: " + archiveList.value.value_or("-") + " (" + archiveList.source + ")");
  page.Close();
}

void ShowProblems(Page& page, const std::vector<std::string>& problems) {
  // Must stay the same test as the one in ContentsOf, which gives the problems a link only when
  // there are some.
  if (problems.empty()) return;
  page.OpenPart(kProblems, "Problems", true);
  for (const std::string& problem : problems) page.Line(Text().Bad(problem));
  page.Close();
}

// Unlike the problems, this part is opened even with nothing to show, since the contents link to
// it unconditionally; it then reads "Warnings (0)" and says that nothing is dropped.
void ShowWarnings(Page& page, const std::vector<Warning>& warnings) {
  page.OpenPart(kWarnings, Count("Warnings", warnings.size()), true);
  if (warnings.empty()) {
    page.Line("None: nothing a directive block asks for is dropped.");
  } else {
    page.OpenTable({"where", "warning"}, {});
    for (const Warning& warning : warnings) page.Row({warning.where, Text().Bad(warning.warning)});
    page.CloseTable();
  }
  page.Close();
}

Text FixedFormText(const FixedForm& fixed) { return FormText(fixed.form) + (fixed.found ? "" : " (missing)"); }

// Tells three cases apart: no list at all means its companion is absent, a list not found is
// "(missing)", and a found one shows its entry count, with 0 standing in when no count is set.
Text ListText(const std::optional<FixedForm>& list) {
  if (!list) return "companion absent";
  return FormText(list->form) +
         (list->found ? " (" + std::to_string(list->entries.value_or(0)) + " entries)" : std::string(" (missing)"));
}

void ShowCompanions(Page& page, const CompanionsSection& companions) {
  page.OpenPart(kCompanions, "Companions", true);
  page.OpenTable({"role", "file", "found"}, {});
  for (const CompanionFile& file : companions.files) {
    // A position means the file was found. Without one, only a required file is marked bad; an
    // optional one may be absent.
    page.Row({file.role, file.file,
              file.position ? Text("position " + std::to_string(*file.position))
                            : (file.required ? Text().Bad("missing (required)") : Text("missing (optional)"))});
  }
  page.CloseTable();
  // Without the setup the base-race map and the list groups are replaced by this one line; the
  // file table above already shows which companion is missing.
  if (!companions.setupRuns) {
    page.Line(Text().Bad("A required companion is missing: the plugin makes no variants."));
  } else {
    page.OpenGroup("Base-race map (keyword -> base race)");
    page.OpenTable({"keyword", "base race", "entered"}, {});
    for (const BaseRacePair& pair : companions.baseRaces)
      page.Row({FixedFormText(pair.keyword), FixedFormText(pair.baseRace), YesNo(pair.entered)});
    page.CloseTable();
    page.Close();
    page.OpenGroup("List groups (race companion list + add-on companion list -> merged list)");
    page.OpenTable({"#", "race companion list", "add-on companion list"}, {});
    for (const ListGroup& group : companions.listGroups)
      page.Row({std::to_string(group.index), ListText(group.raceCompanionList), ListText(group.addonCompanionList)});
    page.CloseTable();
    page.Close();
  }
  page.Close();
}

// A group folder; none is the plugin's placeholder for a folder left empty or refused.
Text FolderText(const std::optional<std::string>& folder) {
  return folder ? Text(*folder) : Text("(placeholder: no folder, the fallback is used)");
}

// Joins the lines into one table cell. The break goes in before every line but the first, so the
// cell neither starts nor ends with an empty line, and no lines give an empty cell.
Text Lines(const std::vector<std::string>& lines, bool bad) {
  Text text;
  for (const std::string& line : lines) {
    if (!text.Empty()) text.Break();
    bad ? text.Bad(line) : text.Add(line);
  }
  return text;
}

// Gives each mod a group with its own warnings first, then a row per block. Unread files and
// fallback cycles follow after the last mod, because they are not tied to a mod's group here.
void ShowDirectives(Page& page, const DirectivesSection& directives) {
  page.OpenPart(kDirectives, "Directive blocks", true);
  for (const DirectiveMod& mod : directives.mods) {
    page.OpenGroup(mod.file + " (position " + std::to_string(mod.position) + ")");
    for (const std::string& warning : mod.warnings) page.Line(Text().Bad(warning));
    if (mod.blocks.empty()) {
      page.Line("No directive block.");
    } else {
      page.OpenTable(
          {"group", "male folder", "female folder", "male fallback", "female fallback", "races", "ignored", "warnings"},
          TableStyle{"blocks", ""});
      for (const DirectiveBlock& block : mod.blocks) {
        // Each ignored part becomes "what: why". These are shown as plain text, while the block's
        // warnings in the next column are marked bad.
        std::vector<std::string> ignored;
        for (const IgnoredPart& part : block.ignored) ignored.push_back(part.what + ": " + part.why);
        const GroupDefinition& group = block.definition;
        page.Row({group.group, FolderText(group.maleFolder), FolderText(group.femaleFolder), group.maleFallback,
                  group.femaleFallback, FormsText(group.races), Lines(ignored, false), Lines(block.warnings, true)});
      }
      page.CloseTable();
    }
    page.Close();
  }
  for (const UnreadFile& file : directives.unreadFiles) page.Line(Text().Bad(file.warning));
  for (const FallbackCycle& cycle : directives.fallbackCycles) page.Line(Text().Bad(cycle.warning));
  page.Close();
}

void ShowMeshes(Page& page, const MeshesSection& meshes) {
  page.OpenPart(kMeshes, "Archives and meshes per group", false);
  page.OpenTable({"archive", "status", "meshes"}, {});
  for (const ArchiveRead& archive : meshes.archives)
    page.Row({archive.path, archive.status, std::to_string(archive.meshes)});
  page.CloseTable();
  for (const GroupMeshes& group : meshes.groups) {
    page.OpenGroup(group.group);
    page.OpenTable({"sex", "folder", "mesh", "where"}, {});
    // Runs the same rows for both sexes over pointers to the group's two folders, so nothing is
    // copied. The folder's name is repeated on each row, loose files come before those in
    // archives, and the last column tells which of them a mesh is from.
    for (const auto& [sex, folder] : {std::pair("male", &group.male), std::pair("female", &group.female)}) {
      const Text name = FolderText(folder->folder);
      for (const std::string& file : folder->loose) page.Row({sex, name, file, "loose"});
      for (const auto& [archive, files] : folder->archives)
        for (const std::string& file : files) page.Row({sex, name, file, archive});
      // Keeps a sex with nothing listed visible as a row of its own instead of leaving it out of
      // the table.
      if (folder->loose.empty() && folder->archives.empty()) page.Row({sex, name, "no mesh", {}});
    }
    page.CloseTable();
    for (const std::string& warning : group.male.warnings) page.Line(Text().Bad(warning));
    for (const std::string& warning : group.female.warnings) page.Line(Text().Bad(warning));
    page.Close();
  }
  page.Close();
}

void ShowTotals(Page& page, const Totals& totals) {
  page.OpenPart(kTotals, "Totals", true);
  page.OpenTable({"what", "count"}, {});
  // The labels and their order come from CountsOf; the setup time is added by hand after them,
  // being a duration and not a count.
  for (const NamedCount& count : CountsOf(totals)) page.Row({count.label, std::to_string(count.count)});
  page.Row({"setup time (ms)", std::to_string(totals.setupMilliseconds)});
  page.CloseTable();
  page.Close();
}

void ShowGame(Page& page, const GameSection& game) {
  // The part appears only when there is something to report: a plugin that did not load, or at
  // least one diagnostic. A loaded plugin with two diagnostics gives two lines and no load error.
  if (game.pluginLoaded && game.diagnostics.empty()) return;
  page.OpenPart(kGame, "The simulated game", true);
  if (!game.pluginLoaded) page.Line(Text().Bad("The plugin did not load: " + game.pluginError));
  for (const std::string& diagnostic : game.diagnostics) page.Line(Text().Bad("Game diagnostic: " + diagnostic));
  page.Close();
}

}  // namespace

// Begin comes first and End last, with the contents ahead of the parts they link to. The variant
// limit matters only to ShowArmors; the other parts are written in full whatever its value.
void WriteReportPage(Page& page, const Report& report, std::size_t detailedVariants) {
  page.Begin(report.gameFolder);
  page.Contents(ContentsOf(report));
  if (report.changes) ShowChanges(page, *report.changes);
  // Stands between parts, outside any of them, right above the load order that rests on the
  // assumption.
  if (report.loadOrder.assumption) page.Line(Text().Bad("Assumed: " + *report.loadOrder.assumption));
  ShowLoadOrder(page, report.loadOrder, report.archiveList);
  ShowProblems(page, report.problems);
  ShowWarnings(page, report.warnings);
  ShowRaces(page, report.races);
  ShowArmors(page, report.outcomes, report.armors, detailedVariants);
  ShowCompanions(page, report.companions);
  ShowDirectives(page, report.directives);
  ShowMeshes(page, report.meshes);
  ShowTotals(page, report.totals);
  ShowGame(page, report.game);
  page.End();
}

// Leaves the limit at its default, the largest std::size_t, so the text report keeps every
// variant's details. What TextPage returns is a temporary that lasts until the whole call has
// finished.
void WriteReportText(std::ostream& out, const Report& report) { WriteReportPage(*TextPage(out), report); }

// Differs from the text only in the kind of page and in the limit: above kPageDetailedVariants the
// armors are still listed, without their variant tables.
void WriteReportHtml(std::ostream& out, const Report& report, bool reloads) {
  WriteReportPage(*HtmlPage(out, reloads), report, kPageDetailedVariants);
}

}  // namespace rmf::preview
