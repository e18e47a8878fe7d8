#include "preview/report_changes.h"

#include <algorithm>
#include <fstream>
#include <string_view>

#include "preview/report_json.h"
#include "preview/report_page_answers.h"

namespace rmf::preview {
namespace {

// What one side says of a race and an armor, or of an armor, that the other does not hold.
constexpr char kRaceNotNamed[] = "the race is named in no directive block";
constexpr char kArmorAbsent[] = "the armor is not in the load order";
constexpr char kNoVariant[] = "(no such variant)";

FormRef FormOfJson(const Json& form) {
  const Json& editorId = form.at("editorId");
  // Base 16 accepts the "0x" prefix, so "0x0200ABCD" is read as it stands. Text that is not hex
  // makes stoul throw, which ReadReportFacts turns into its error.
  return FormRef{static_cast<std::uint32_t>(std::stoul(form.at("formId").get<std::string>(), nullptr, 16)),
                 editorId.is_string() ? std::optional(editorId.get<std::string>()) : std::nullopt};
}

// Each form ID used in a key of the facts passes through here, which is what lets Named find it
// with at(). If a form occurs more than once, the last occurrence is kept.
std::uint32_t Remember(ReportFacts& facts, const Json& form) {
  FormRef ref = FormOfJson(form);
  const std::uint32_t formId = ref.formId;
  facts.forms[formId] = std::move(ref);
  return formId;
}

void AddRace(ReportFacts& facts, const Json& race) {
  const std::uint32_t raceId = Remember(facts, race);
  // Noted even when the race has no armor at all, so that RaceArmorIn can tell a race that is not
  // named from an armor that is absent.
  facts.races.insert(raceId);
  for (const Json& armor : race.at("served"))
    facts.raceArmors[{raceId, Remember(facts, armor)}] = {armor.at("variants").size(), ""};
  for (const Json& reason : race.at("notServed")) {
    // A count of 0 goes with the reason, while a served armor has its number of variants and an
    // empty reason.
    for (const Json& armor : reason.at("armors"))
      facts.raceArmors[{raceId, Remember(facts, armor)}] = {0, reason.at("why").get<std::string>()};
  }
}

void AddOutcome(ReportFacts& facts, const Json& armor) {
  // In the outcomes "variants" is a number, not a list as under a race's served armors.
  facts.armors[Remember(facts, armor)] = {armor.at("variants").get<std::size_t>(), armor.at("why").get<std::string>()};
}

void AddVariants(ReportFacts& facts, const Json& armor) {
  const std::uint32_t armorId = Remember(facts, armor);
  for (const Json& variant : armor.at("variants")) {
    if (!variant.contains("models")) continue;  // not paired with a group: no models shown
    // The variant is identified by its group and source addon, not by its own addon's name.
    // Variants of one armor that agree in both share their keys, and the later one replaces the
    // earlier.
    const std::string name =
        "'" + variant.at("group").get<std::string>() + "' from " + FormText(FormOfJson(variant.at("source")));
    for (const Json& model : variant.at("models")) {
      const Json& path = model.at("path");
      // The origin is part of the compared text, so a path that stays the same but is found
      // elsewhere counts as a change.
      facts.models[{armorId, name, model.at("model").get<std::string>()}] =
          (path.is_string() ? path.get<std::string>() : std::string("(none)")) + " (" +
          model.at("from").get<std::string>() + ")";
    }
  }
}

void AddFile(ReportFacts& facts, const Json& file) {
  // A size that is not a number means the file was looked for and not there; FileChangeOf relies
  // on the empty optional.
  const Json& size = file.at("size");
  facts.files.push_back(InputFile{file.at("path").get<std::string>(),
                                  size.is_number() ? std::optional(size.get<std::uint64_t>()) : std::nullopt,
                                  file.at("modified").get<std::int64_t>()});
}

// An element of a top-level list the comparison reads (the outcomes' armors for "outcomes").
void AddElement(ReportFacts& facts, std::string_view key, const Json& element) {
  if (key == "races") AddRace(facts, element);
  if (key == "outcomes") AddOutcome(facts, element);
  if (key == "armors") AddVariants(facts, element);
  if (key == "problems") facts.problems.push_back(element.get<std::string>());
  if (key == "warnings")
    facts.warnings.push_back({element.at("where").get<std::string>(), element.at("warning").get<std::string>()});
  if (key == "filesRead") AddFile(facts, element);
}

// Gives the items of from that have no equal in in, in their own order. Counts are not compared:
// an item twice in from and once in in is not missing, but one that in lacks altogether is
// returned as often as from holds it.
template <class T>
std::vector<T> Missing(const std::vector<T>& from, const std::vector<T>& in) {
  std::vector<T> missing;
  for (const T& item : from) {
    if (std::find(in.begin(), in.end(), item) == in.end()) missing.push_back(item);
  }
  return missing;
}

// The current name wins, and the earlier one serves for forms that are gone. The result refers
// into one of the two facts, and at() throws if neither side knows the ID.
const FormRef& Named(const ReportFacts& before, const ReportFacts& now, std::uint32_t formId) {
  const auto found = now.forms.find(formId);
  return found != now.forms.end() ? found->second : before.forms.at(formId);
}

// The set holds a key of both sides once and sorts the keys, so the changes come out ordered by
// form ID, whatever the order in the reports.
template <class Key, class Value>
std::set<Key> KeysOf(const std::map<Key, Value>& a, const std::map<Key, Value>& b) {
  std::set<Key> keys;
  for (const auto& [key, value] : a) keys.insert(key);
  for (const auto& [key, value] : b) keys.insert(key);
  return keys;
}

ReportFacts::Variants RaceArmorIn(const ReportFacts& facts, const std::pair<std::uint32_t, std::uint32_t>& key) {
  const auto found = facts.raceArmors.find(key);
  if (found != facts.raceArmors.end()) return found->second;
  // DescribeRaces puts each armor of the dump under served or notServed, so if the race is named
  // on this side, a missing pair means that the armor is absent.
  return {0, facts.races.count(key.first) == 0 ? kRaceNotNamed : kArmorAbsent};
}

ReportFacts::Variants ArmorIn(const ReportFacts& facts, std::uint32_t armor) {
  const auto found = facts.armors.find(armor);
  return found != facts.armors.end() ? found->second : ReportFacts::Variants{0, kArmorAbsent};
}

std::string FileChangeOf(const std::optional<InputFile>& before, const std::optional<InputFile>& now) {
  // A file recorded without a size and a file not recorded at all both count as not there, so
  // going from one to the other is no change.
  const bool was = before && before->size, is = now && now->size;
  if (!was && !is) return "";
  if (!was) return "appeared";
  if (!is) return "went away";
  // Sizes 1200 and 1350 give "changed: 1200 -> 1350 bytes"; the time stamp matters only when the
  // sizes are equal.
  if (*before->size != *now->size)
    return "changed: " + std::to_string(*before->size) + " -> " + std::to_string(*now->size) + " bytes";
  return before->modified != now->modified ? "changed: same size, modified again" : "";
}

std::vector<FileChange> FileChanges(const std::vector<InputFile>& before, const std::vector<InputFile>& now) {
  // Joins the two lists by path, leaving a side empty where it has no such file. If a list repeats
  // a path, its last entry counts.
  std::map<std::string, std::pair<std::optional<InputFile>, std::optional<InputFile>>> files;
  for (const InputFile& file : before) files[file.path].first = file;
  for (const InputFile& file : now) files[file.path].second = file;
  std::vector<FileChange> changes;
  for (const auto& [path, sides] : files) {
    std::string change = FileChangeOf(sides.first, sides.second);
    if (!change.empty()) changes.push_back({path, std::move(change)});
  }
  return changes;
}

}  // namespace

std::optional<ReportFacts> ReadReportFacts(const std::filesystem::path& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot be read";
    return std::nullopt;
  }
  // The parts no comparison reads are dropped as they are parsed.
  static const std::set<std::string_view> kTopLevelSkipped = {"loadOrder", "archiveList", "companions", "directives",
                                                              "meshes",    "totals",      "game",       "changes"};
  // "races" is skipped here but read at the top level: the list under a variant is dropped while
  // the report's own list is kept.
  static const std::set<std::string_view> kInnerSkipped = {"tried",  "namedIn", "standsFor", "racesFrom",
                                                           "addons", "races",   "groups"};
  // Returning false for a key drops its value too. Keys of the report object itself arrive at
  // depth 1, so the depth decides which skip list applies.
  const Json::parser_callback_t keep = [](int depth, Json::parse_event_t event, Json& parsed) {
    if (event != Json::parse_event_t::key) return true;
    const std::string& key = parsed.get_ref<const std::string&>();
    return depth == 1 ? kTopLevelSkipped.count(key) == 0 : kInnerSkipped.count(key) == 0;
  };
  // The last argument turns off exceptions for malformed JSON; the result is then a discarded
  // value, which the next check catches.
  const Json report = Json::parse(in, keep, false);
  if (report.is_discarded() || !report.is_object() || !report.contains("races") || !report.contains("outcomes")) {
    error = "is not a JSON report of the preview";
    return std::nullopt;
  }
  ReportFacts facts;
  try {
    for (const char* key : {"races", "armors", "problems", "warnings", "filesRead"}) {
      // A list missing from the file is taken as empty, so a file without "warnings" makes all
      // current warnings appear as new. Only "races" and "outcomes" are required above.
      if (!report.contains(key)) continue;
      for (const Json& element : report.at(key)) AddElement(facts, key, element);
    }
    for (const Json& armor : report.at("outcomes").at("armors")) AddElement(facts, "outcomes", armor);
  } catch (const std::exception& e) {  // a member of another type, or a form ID that is not hex
    error = std::string("is not a JSON report of the preview: ") + e.what();
    return std::nullopt;
  }
  return facts;
}

ReportFacts FactsOf(const Report& report) {
  ReportFacts facts;
  const auto add = [&](std::string_view key, const auto& parts) {
    for (const auto& part : parts) AddElement(facts, key, ToJson(part));
  };
  add("races", report.races);
  add("outcomes", report.outcomes.armors);
  add("armors", report.armors);
  // These three already have the types the facts hold and are copied without the detour through
  // JSON.
  facts.problems = report.problems;
  facts.warnings = report.warnings;
  facts.files = report.filesRead;
  return facts;
}

ChangesSection CompareReports(const ReportFacts& before, const ReportFacts& now, std::string since) {
  ChangesSection changes;
  changes.since = std::move(since);
  for (const auto& key : KeysOf(before.raceArmors, now.raceArmors)) {
    const ReportFacts::Variants was = RaceArmorIn(before, key), is = RaceArmorIn(now, key);
    // Both parts are compared: {0, "the armor has no addon"} against {2, ""} is a change, and so
    // is a new reason at 0 variants. For a race that is served on both sides, other variants in
    // the same number are not.
    if (was.count == is.count && was.why == is.why) continue;
    changes.variants.push_back(VariantChange{Named(before, now, key.first), Named(before, now, key.second), was.count,
                                             is.count, was.why, is.why});
  }
  for (const std::uint32_t armor : KeysOf(before.armors, now.armors)) {
    const ReportFacts::Variants was = ArmorIn(before, armor), is = ArmorIn(now, armor);
    if (was.count == is.count && was.why == is.why) continue;
    changes.armors.push_back(ArmorChange{Named(before, now, armor), was.count, is.count, was.why, is.why});
  }
  for (const auto& key : KeysOf(before.models, now.models)) {
    const auto was = before.models.find(key), is = now.models.find(key);
    const std::string wasText = was != before.models.end() ? was->second : kNoVariant;
    const std::string isText = is != now.models.end() ? is->second : kNoVariant;
    if (wasText == isText) continue;
    changes.models.push_back(
        ModelChange{Named(before, now, std::get<0>(key)), std::get<1>(key), std::get<2>(key), wasText, isText});
  }
  // The same call with the sides swapped gives what appeared and what went away.
  changes.problemsAppeared = Missing(now.problems, before.problems);
  changes.problemsGone = Missing(before.problems, now.problems);
  changes.warningsAppeared = Missing(now.warnings, before.warnings);
  changes.warningsGone = Missing(before.warnings, now.warnings);
  changes.files = FileChanges(before.files, now.files);
  return changes;
}

}  // namespace rmf::preview
