/*
 * Finds the companion files in the load order and works out which fixed forms they and the game
 * master offer and whether the setup can run. A file name becomes a position through ListedAt,
 * PositionOf keeps it only if the file can load, and Compose turns it into the top byte of the
 * form IDs looked up in the record tables. DescribeCompanions reports each step of this, found or
 * not, while BaseRaceByKeyword keeps just the complete pairs. Both need the keyword and the race
 * companion before they look at a pair.
 */
#include "preview/companion_report.h"

#include <iterator>
#include <optional>

#include "host/literals.h"
#include "mod_files/game_name.h"
#include "preview/report_values.h"
#include "setup/fixed_forms.h"
#include "setup/mod_index.h"

namespace rmf::preview {
namespace {

// The mod index of a file in the load order, found as the plugin finds its companions.
std::optional<std::uint8_t> ListedAt(const mod_files::LoadOrderContents& contents, const std::string& name) {
  // The views point into the names held by `contents`. They are gathered in file order, so a
  // position in this list is also an index into contents.files, which PositionOf relies on.
  std::vector<std::string_view> fileNames;
  for (const mod_files::LoadOrderFile& file : contents.files) fileNames.push_back(file.name);
  const std::uint8_t index = ModIndexAtPosition(ModPositionByName(fileNames, name));
  // The special index becomes an empty optional, so that position 0, the first file, remains a
  // real answer.
  return index != kModNotLoaded ? std::optional<std::uint8_t>(index) : std::nullopt;
}

// Loaded: listed, and a file the game can load (a damaged one, or one whose masters do not load
// before it, is not).
std::optional<std::uint8_t> PositionOf(const mod_files::LoadOrderContents& contents, const std::string& name) {
  const std::optional<std::uint8_t> listed = ListedAt(contents, name);
  return listed && contents.files[*listed].contributed ? listed : std::nullopt;
}

std::uint32_t Compose(std::uint8_t position, std::uint32_t localId) {
  // Position 0x05 and local ID 0x000801 give 0x05000801. The local ID must fit 24 bits or it would
  // run into the position. The position is widened to unsigned before the shift, because from 0x80
  // on it would reach the sign bit of a promoted int.
  return (std::uint32_t{position} << 24) | localId;
}

// A fixed form looked up as the plugin does: present only when the load order defines it as
// that kind.
template <class RecordT>
FixedForm FixedFormOf(const mod_files::LoadOrderContents& contents, const mod_files::FormTable<RecordT>& table,
                      std::uint8_t file, std::uint32_t localId) {
  const std::uint32_t formId = Compose(file, localId);
  return FixedForm{FormOf(contents, formId), table.count(formId) != 0, std::nullopt};
}

std::optional<FixedForm> ListForm(const mod_files::LoadOrderContents& contents, std::optional<std::uint8_t> file,
                                  std::uint32_t localId) {
  // No value means that the companion is not loaded; a form with `found` false means that it is
  // loaded but the list is not defined.
  if (!file) return std::nullopt;
  FixedForm list = FixedFormOf(contents, contents.formLists, *file, localId);
  // The entries are counted only for a list that was found, since at() throws for an absent ID.
  if (list.found) list.entries = contents.formLists.at(list.form.formId).entries.size();
  return list;
}

// Base races are addressed by this fixed position, the first file of the load order, and not by a
// search for a file name.
constexpr std::uint8_t kGameMasterPosition = 0;

}  // namespace

// Meant for a file without a usable position: for a loaded one `cannotLoad` is empty too, and the
// text would say that it is not in the load order.
std::string NotLoadedText(const CompanionFile& file) {
  return "the " + file.role + " " + file.file +
         (file.cannotLoad ? " cannot load (" + *file.cannotLoad + ")" : std::string(" is not in the load order"));
}

std::string WhyCannotLoad(const mod_files::LoadOrderContents& contents, std::size_t position) {
  const std::string& name = contents.files[position].name;
  // Problems are matched by the raw file name, before it is converted for display, and the first
  // match wins. The general text at the end serves a file for which no problem was recorded.
  for (const mod_files::ModFileProblem& problem : contents.problems) {
    if (problem.file == name) return GameText(mod_files::DescribeProblem(problem));
  }
  return GameText(name) + ": the game cannot load it";
}

BaseRaceMap BaseRaceByKeyword(const mod_files::LoadOrderContents& contents) {
  BaseRaceMap map;
  const std::optional<std::uint8_t> keyword = PositionOf(contents, DescrambleLiteral(lit::kKeywordCompanion));
  const std::optional<std::uint8_t> race = PositionOf(contents, DescrambleLiteral(lit::kRaceCompanion));
  // The position of the race companion goes into no form ID here. It is asked for only so that the
  // map is empty whenever the setup does not run.
  if (!keyword || !race) return map;
  for (const KeywordRacePair& pair : kKeywordRacePairs) {
    const std::uint32_t keywordId = Compose(*keyword, pair.keyword);
    const std::uint32_t baseRaceId = Compose(kGameMasterPosition, pair.baseRace);
    if (contents.keywords.count(keywordId) != 0 && contents.races.count(baseRaceId) != 0)
      map.emplace(keywordId, baseRaceId);
  }
  return map;
}

CompanionsSection DescribeCompanions(const mod_files::LoadOrderContents& contents) {
  struct Companion {
    const char* role;
    std::string name;
    bool required;
  };
  // The order is tied to the structured binding after the loop, which names the positions addon,
  // keyword and race. A new or moved row must be matched there.
  const Companion companions[] = {
      {"add-on companion", DescrambleLiteral(lit::kAddonCompanion), false},
      {"keyword companion", DescrambleLiteral(lit::kKeywordCompanion), true},
      {"race companion", DescrambleLiteral(lit::kRaceCompanion), true},
  };
  CompanionsSection section;
  std::optional<std::uint8_t> positions[std::size(companions)];
  for (std::size_t i = 0; i < std::size(companions); ++i) {
    positions[i] = PositionOf(contents, companions[i].name);
    // Listed but without a position means that the file is there and cannot load; only then is a
    // reason stored.
    const std::optional<std::uint8_t> listed = ListedAt(contents, companions[i].name);
    section.files.push_back(CompanionFile{
        companions[i].role, mod_files::GameName::FromBytes(companions[i].name).Shown(), companions[i].required,
        positions[i], listed && !positions[i] ? std::optional(WhyCannotLoad(contents, *listed)) : std::nullopt});
  }
  const auto [addon, keyword, race] = positions;
  // The add-on companion does not count here. Without it the setup still runs, and each list group
  // has no add-on list.
  section.setupRuns = keyword && race;
  if (section.setupRuns) {
    for (const KeywordRacePair& pair : kKeywordRacePairs) {
      BaseRacePair entry{FixedFormOf(contents, contents.keywords, *keyword, pair.keyword),
                         FixedFormOf(contents, contents.races, kGameMasterPosition, pair.baseRace), false};
      // A pair with a missing form is still reported, with `entered` false, whereas
      // BaseRaceByKeyword leaves it out.
      entry.entered = entry.keyword.found && entry.baseRace.found;
      section.baseRaces.push_back(std::move(entry));
    }
    // One index serves both ID arrays, so list i of the race companion and list i of the add-on
    // companion form one group, and the add-on array must be at least as long as the other.
    for (std::size_t i = 0; i < kRaceModListIds.size(); ++i) {
      section.listGroups.push_back(
          ListGroup{i, ListForm(contents, race, kRaceModListIds[i]), ListForm(contents, addon, kAddonModListIds[i])});
    }
  }
  return section;
}

}  // namespace rmf::preview
