// What the load order offers the plugin's detection: the companions it looks for (the names this
// build was made with), the keyword-to-base-race map and the list groups it would fill.
#pragma once

#include "mod_files/load_order_reader.h"
#include "preview/report.h"
#include "setup/served_races.h"

namespace rmf::preview {

CompanionsSection DescribeCompanions(const mod_files::LoadOrderContents& contents);

// "the race companion RMFRace.esp is not in the load order", or "... cannot load (why)".
std::string NotLoadedText(const CompanionFile& file);

// Why the game cannot load the file at this position of the load order (it contributed no record):
// the reader's problem with it.
std::string WhyCannotLoad(const mod_files::LoadOrderContents& contents, std::size_t position);

// Keyword form ID -> base race form ID, the pairs the plugin enters (both forms found); empty when
// the setup does not run. Keyed as the plugin's rule for a variant's races takes it.
using BaseRaceMap = BaseRaceByKeyword;
BaseRaceMap BaseRaceByKeyword(const mod_files::LoadOrderContents& contents);

}  // namespace rmf::preview
