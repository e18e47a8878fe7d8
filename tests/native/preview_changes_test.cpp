// What changed between two previews: variants per race and armor with the reasons on both sides,
// and an earlier report that is damaged or no report at all, which is said, never thrown.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "preview/report_changes.h"

namespace rmf::preview {
namespace {

namespace fs = std::filesystem;

// The editor id is always filled in here, which the dereferences in the test below rely on.
FormRef Form(std::uint32_t formId, const char* editorId) { return FormRef{formId, std::string(editorId)}; }

RaceAnswer Race(const FormRef& race, std::vector<ServedArmor> served, std::vector<NotServed> notServed) {
  RaceAnswer answer;
  answer.race = race;
  answer.served = std::move(served);
  answer.notServed = std::move(notServed);
  return answer;
}

// The earlier report goes first. Counts are kept per race and armor, and a side with at least one
// variant has an empty reason.
TEST(PreviewChanges, VariantsPerRaceAndArmorAreGainedAndLostWithTheReasonOnBothSides) {
  const FormRef nord = Form(0x02000001, "SmallNord"), elf = Form(0x02000002, "SmallElf");
  const FormRef cuirass = Form(0x00000B01, "Cuirass"), helmet = Form(0x00000B02, "Helmet");
  Report before, now;
  before.races = {Race(nord, {{cuirass, {{"a", "Small"}}}}, {{"the armor has no addon", {helmet}}}),
                  Race(elf, {{cuirass, {{"b", "Small"}}}}, {})};
  before.problems = {"old problem", "kept problem"};
  // Now the helmet serves SmallNord twice, the cuirass no longer does, and SmallElf is named nowhere.
  now.races = {
      Race(nord, {{helmet, {{"c", "Small"}, {"d", "Tall"}}}}, {{"no addon of the armor is eligible", {cuirass}}})};
  now.problems = {"kept problem", "new problem"};
  const ChangesSection changes = CompareReports(FactsOf(before), FactsOf(now), "old.json");

  std::vector<std::string> seen;
  for (const VariantChange& change : changes.variants)
    seen.push_back(*change.race.editorId + " in " + *change.armor.editorId + ": " + std::to_string(change.before) +
                   " (" + change.whyBefore + ") -> " + std::to_string(change.now) + " (" + change.whyNow + ")");
  // The comparison is exact, so order matters too: here races and armors come in ascending form
  // id. SmallElf is absent from the later report, so its reason comes from the comparison and not
  // from a notServed entry.
  EXPECT_EQ(seen,
            (std::vector<std::string>{"SmallNord in Cuirass: 1 () -> 0 (no addon of the armor is eligible)",
                                      "SmallNord in Helmet: 0 (the armor has no addon) -> 2 ()",
                                      "SmallElf in Cuirass: 1 () -> 0 (the race is named in no directive block)"}));
  // "kept problem" stands second before and first now, yet is in neither list: problems are
  // matched by text, not by position.
  EXPECT_EQ(changes.problemsAppeared, std::vector<std::string>{"new problem"});
  EXPECT_EQ(changes.problemsGone, std::vector<std::string>{"old problem"});
  EXPECT_EQ(changes.since, "old.json");
  // Nothing changed: nothing listed.
  const ChangesSection none = CompareReports(FactsOf(now), FactsOf(now), "");
  EXPECT_TRUE(none.variants.empty() && none.problemsAppeared.empty() && none.problemsGone.empty());
}

TEST(PreviewChanges, AnEarlierReportThatIsNoReportIsSaidNotThrown) {
  const fs::path path = fs::temp_directory_path() / "rmf_preview_changes_test.json";
  // The texts break at growing depth: no JSON, the wrong top-level type, a missing or mistyped
  // member, a form id that is no number, and an armor entry with nothing but its form id.
  for (const char* text :
       {"", "not json", "[1, 2]", "{\"problems\": []}", "{\"races\": 3, \"outcomes\": {\"armors\": []}}",
        "{\"races\": [{\"formId\": \"zz\", \"editorId\": null, \"served\": [], \"notServed\": []}],"
        " \"outcomes\": {\"armors\": []}}",
        "{\"races\": [], \"outcomes\": {\"armors\": [{\"formId\": \"0x1\"}]}}"}) {
    // The temporary stream closes at the end of this statement, so the text is on disk before it
    // is read back.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    // A fresh string for each text keeps a message from an earlier one from passing the check.
    std::string error;
    EXPECT_FALSE(ReadReportFacts(path, error).has_value()) << text;
    EXPECT_NE(error.find("is not a JSON report of the preview"), std::string::npos) << text << ": " << error;
  }
  std::string error;
  // The parent is a regular file, so nothing can exist below it and opening must fail; this gets
  // its own message, apart from unusable content.
  EXPECT_FALSE(ReadReportFacts(path / "missing.json", error).has_value());
  EXPECT_EQ(error, "cannot be read");
  // Removed only now, because the case above needs the file in place; the expectations are not
  // fatal, so a failed one still gets here.
  fs::remove(path);
}

}  // namespace
}  // namespace rmf::preview
