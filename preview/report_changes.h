// What changed between two previews of a game folder: an earlier report's JSON file (--since), or
// the previous round of a watch, against the report just made. Both sides are read from the same
// JSON of each part (an earlier file, or the typed report's parts as report_json.h writes them), so
// one code reads them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "preview/report.h"

namespace rmf::preview {

// What a comparison needs of a report.
struct ReportFacts {
  struct Variants {
    std::size_t count = 0;
    std::string why;  // when there are none
  };
  std::map<std::uint32_t, FormRef> forms;  // every race and armor named, for people
  std::set<std::uint32_t> races;
  std::map<std::pair<std::uint32_t, std::uint32_t>, Variants> raceArmors;  // race, armor
  std::map<std::uint32_t, Variants> armors;
  std::map<std::tuple<std::uint32_t, std::string, std::string>, std::string> models;  // armor, variant, model
  std::vector<std::string> problems;
  std::vector<Warning> warnings;
  std::vector<InputFile> files;
};

// An earlier report's JSON file, read without the parts a comparison does not need (a large load
// order's report is hundreds of MB). None, and `error` set, when it cannot be read or is no report
// of the preview.
std::optional<ReportFacts> ReadReportFacts(const std::filesystem::path& path, std::string& error);
ReportFacts FactsOf(const Report& report);

// Variants gained and lost per race and armor and per armor, with the reason before and now;
// model paths that changed; problems and warnings that appeared or went away; files that
// appeared, went away or changed.
ChangesSection CompareReports(const ReportFacts& before, const ReportFacts& now, std::string since);

}  // namespace rmf::preview
