#include "preview/companion_report.h"

#include <iterator>
#include <optional>

#include "host/literals.h"
#include "mod_files/game_name.h"
#include "setup/fixed_forms.h"
#include "setup/mod_index.h"

namespace rmf::preview {
namespace {

// The mod index of a file in the load order, found as the plugin finds its companions.
std::optional<std::uint8_t> PositionOf(const mod_files::LoadOrderContents& contents, const std::string& name) {
  std::vector<std::string_view> fileNames;
  for (const mod_files::LoadOrderFile& file : contents.files) fileNames.push_back(file.name);
  const std::uint8_t index = ModIndexAtPosition(ModPositionByName(fileNames, name));
  return index != kModNotLoaded ? std::optional<std::uint8_t>(index) : std::nullopt;
}

std::uint32_t Compose(std::uint8_t position, std::uint32_t localId) {
  return (std::uint32_t{position} << 24) | localId;
}

// A fixed form looked up as the plugin does: present only when the load order defines it as
// that kind.
template <class RecordT>
Json FixedForm(const mod_files::LoadOrderContents& contents, const mod_files::FormTable<RecordT>& table,
               std::optional<std::uint8_t> file, std::uint32_t localId) {
  if (!file) return Json();
  const std::uint32_t formId = Compose(*file, localId);
  Json value = FormValue(contents, formId);
  value["found"] = table.count(formId) != 0;
  return value;
}

Json ListForm(const mod_files::LoadOrderContents& contents, std::optional<std::uint8_t> file, std::uint32_t localId) {
  Json value = FixedForm(contents, contents.formLists, file, localId);
  if (value.is_object() && value["found"].get<bool>())
    value["entries"] = contents.formLists.at(Compose(*file, localId)).entries.size();
  return value;
}

constexpr std::uint8_t kGameMasterPosition = 0;

}  // namespace

BaseRaceMap BaseRaceByKeyword(const mod_files::LoadOrderContents& contents) {
  BaseRaceMap map;
  const std::optional<std::uint8_t> keyword = PositionOf(contents, DescrambleLiteral(lit::kKeywordCompanion));
  const std::optional<std::uint8_t> race = PositionOf(contents, DescrambleLiteral(lit::kRaceCompanion));
  if (!keyword || !race) return map;
  for (const KeywordRacePair& pair : kKeywordRacePairs) {
    const std::uint32_t keywordId = Compose(*keyword, pair.keyword);
    const std::uint32_t baseRaceId = Compose(kGameMasterPosition, pair.baseRace);
    if (contents.keywords.count(keywordId) != 0 && contents.races.count(baseRaceId) != 0)
      map.emplace(keywordId, baseRaceId);
  }
  return map;
}

Json DescribeCompanions(const mod_files::LoadOrderContents& contents) {
  struct Companion {
    const char* role;
    std::string name;
    bool required;
  };
  const Companion companions[] = {
      {"add-on companion", DescrambleLiteral(lit::kAddonCompanion), false},
      {"keyword companion", DescrambleLiteral(lit::kKeywordCompanion), true},
      {"race companion", DescrambleLiteral(lit::kRaceCompanion), true},
  };
  Json files = Json::array();
  std::optional<std::uint8_t> positions[std::size(companions)];
  for (std::size_t i = 0; i < std::size(companions); ++i) {
    positions[i] = PositionOf(contents, companions[i].name);
    files.push_back(Json{{"role", companions[i].role},
                         {"file", mod_files::GameName::FromBytes(companions[i].name).Shown()},
                         {"required", companions[i].required},
                         {"position", positions[i] ? Json(*positions[i]) : Json()}});
  }
  const auto [addon, keyword, race] = positions;
  const bool setupRuns = keyword && race;

  Json baseRaces = Json::array();
  Json listGroups = Json::array();
  if (setupRuns) {
    for (const KeywordRacePair& pair : kKeywordRacePairs) {
      Json keywordForm = FixedForm(contents, contents.keywords, keyword, pair.keyword);
      Json baseRace = FixedForm(contents, contents.races, kGameMasterPosition, pair.baseRace);
      const bool entered = keywordForm["found"].get<bool>() && baseRace["found"].get<bool>();
      baseRaces.push_back(
          Json{{"keyword", std::move(keywordForm)}, {"baseRace", std::move(baseRace)}, {"entered", entered}});
    }
    for (std::size_t i = 0; i < kRaceModListIds.size(); ++i) {
      listGroups.push_back(Json{{"index", i},
                                {"raceCompanionList", ListForm(contents, race, kRaceModListIds[i])},
                                {"addonCompanionList", ListForm(contents, addon, kAddonModListIds[i])}});
    }
  }
  return Json{{"files", std::move(files)},
              {"setupRuns", setupRuns},
              {"baseRaces", std::move(baseRaces)},
              {"listGroups", std::move(listGroups)}};
}

}  // namespace rmf::preview
