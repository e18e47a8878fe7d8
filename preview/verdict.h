// The report's verdict and the preview's exit codes, which say the same thing: to a person at the
// top of every report, to a script as the exit code.
#pragma once

#include "preview/report.h"

namespace rmf::preview {

enum ExitCode : int {
  kExitClean = 0,         // the plugin runs, makes variants, and nothing is listed as a problem
  kExitGameUpset = 1,     // the plugin did not load or upset the simulated game
  kExitWrongInput = 2,    // nothing reported: wrong input, said in one line
  kExitProblems = 3,      // the plugin makes variants, but the report lists problems or an assumption
  kExitMakesNothing = 4,  // the plugin loads but makes nothing on this setup
};

// The codes and their meanings, one a line, for --help and the docs.
extern const char kExitCodeHelp[];

// Decided from the report's other sections, which must be filled first.
Verdict VerdictOf(const Report& report);

}  // namespace rmf::preview
