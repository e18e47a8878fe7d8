/*
 * Condenses a filled report into one summary sentence, an exit code and the first thing to fix.
 * VerdictOf copies the counts it needs, then takes the first matching case from a chain that runs
 * from a plugin that did not load down to one that makes variants. The exit code is chosen in the
 * same branch as the sentence, which keeps the two in step, and Meaning then puts the code into
 * words.
 */
#include "preview/verdict.h"

#include "preview/companion_report.h"

namespace rmf::preview {
namespace {

// Only a count of 1 takes the singular: "1 problem", but "0 problems".
std::string Plural(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// What keeps the setup from running: the first required companion not loaded.
std::string WhyNoSetup(const CompanionsSection& companions) {
  for (const CompanionFile& file : companions.files) {
    if (file.required && !file.position) return NotLoadedText(file);
  }
  // Reached when no required file lacks a position although the setup is reported as not running.
  return "a required companion is missing";
}

// VerdictOf never sets kExitWrongInput, so that code has no case and would give an empty text.
const char* Meaning(int code) {
  switch (code) {
    case kExitClean:
      return "a clean report: the plugin runs and makes variants, no problem listed";
    case kExitGameUpset:
      return "the plugin did not load or upset the simulated game";
    case kExitProblems:
      return "the plugin makes variants, but the report lists problems or an assumption";
    case kExitMakesNothing:
      return "the plugin makes nothing on this setup";
    default:
      return "";
  }
}

}  // namespace

// The digits are typed out and not taken from ExitCode, and the wording partly repeats Meaning, so
// a change to one must be carried to the others. The extern declaration in the header gives this
// const array external linkage.
const char kExitCodeHelp[] =
    "exit codes:\n"
    "  0  a clean report: the plugin runs and makes variants, no problem listed\n"
    "  1  reported, but the plugin did not load or upset the simulated game\n"
    "  2  nothing reported: wrong input (one line on stderr says what to give instead)\n"
    "  3  reported: the plugin makes variants, but the report lists problems or an assumption\n"
    "  4  reported: the plugin makes nothing on this setup (a required companion missing or unloadable,\n"
    "     or no variant at all)\n";

Verdict VerdictOf(const Report& report) {
  Verdict verdict;
  verdict.pluginRuns = report.game.pluginLoaded && report.companions.setupRuns;
  verdict.variants = report.totals.variants;
  verdict.armors = report.totals.armorsWithVariants;
  verdict.racesNamed = report.races.size();
  for (const RaceAnswer& race : report.races) verdict.racesServed += race.served.empty() ? 0 : 1;
  // An assumption about the load order weighs as one more problem: with an empty problem list the
  // count is still 1, and a run that makes variants ends with kExitProblems, not kExitClean.
  verdict.problems = report.problems.size() + (report.loadOrder.assumption ? 1 : 0);
  verdict.warnings = report.warnings.size();

  const std::string counts =
      Plural(verdict.problems, "problem", "problems") + ", " + Plural(verdict.warnings, "warning", "warnings") + ".";
  // The order of the tests decides which cause is reported. A failed load or a diagnostic comes
  // before the variant count, so a game that was upset gives kExitGameUpset even if variants were
  // made.
  if (!report.game.pluginLoaded) {
    verdict.summary = "The plugin did not load: " + report.game.pluginError + ".";
    verdict.exitCode = kExitGameUpset;
  } else if (!report.game.diagnostics.empty()) {
    verdict.summary = "The plugin upset the simulated game: " + report.game.diagnostics.front() + ".";
    verdict.exitCode = kExitGameUpset;
  } else if (!report.companions.setupRuns) {
    verdict.summary = "The plugin makes nothing on this setup: " + WhyNoSetup(report.companions) + ". " + counts;
    verdict.exitCode = kExitMakesNothing;
  } else if (verdict.variants == 0) {
    // Zero variants has two explanations, and the number of groups selects between them: without a
    // group there was nothing to make variants for, whatever the armors hold.
    verdict.summary = "The plugin runs but makes no variant: " +
                      std::string(report.totals.groups == 0 ? "no directive block defines a group"
                                                            : "no armor has an eligible addon") +
                      ". " + counts;
    verdict.exitCode = kExitMakesNothing;
  } else {
    verdict.summary = "The plugin runs: " + Plural(verdict.variants, "variant", "variants") + " of " +
                      Plural(verdict.armors, "armor", "armors") + ", serving " + std::to_string(verdict.racesServed) +
                      " of the " + Plural(verdict.racesNamed, "race", "races") + " named in directive blocks. " +
                      counts;
    // Warnings appear in the summary but do not affect the code: 0 problems and 5 warnings is
    // still kExitClean.
    verdict.exitCode = verdict.problems == 0 ? kExitClean : kExitProblems;
  }
  // Chosen apart from the exit code, in the order assumption, problem, warning. A clean report
  // with warnings therefore still names one, and firstFix is left untouched when there is none of
  // the three.
  if (report.loadOrder.assumption) {
    verdict.firstFix = *report.loadOrder.assumption;
  } else if (!report.problems.empty()) {
    verdict.firstFix = report.problems.front();
  } else if (!report.warnings.empty()) {
    verdict.firstFix = report.warnings.front().where + ": " + report.warnings.front().warning;
  }
  verdict.exitMeaning = Meaning(verdict.exitCode);
  return verdict;
}

}  // namespace rmf::preview
