// The rule for a variant's races that the plugin and the preview both ask: which races of the
// group, how often, in which order, and through which keyword and which race of the source.
#include "setup/served_races.h"

#include <gtest/gtest.h>

#include <tuple>

namespace rmf {
namespace {

// Base races and other races, by made-up keys.
constexpr FormKey kNord = 0x13741, kImperial = 0x13740, kOrc = 0x13747, kHorse = 0x131FD;
// Keywords standing for them, and keywords the map does not hold: one sorting before, one between
// and one after the mapped ones, so that a lookup by order rather than an exact find shows.
constexpr FormKey kNordKeyword = 0x1001D8A, kImperialKeyword = 0x1001D8C, kUnmapped = 0x1001FFF;
constexpr FormKey kUnmappedFirst = 0x1001D89, kUnmappedBetween = 0x1001D8B;

using Match = std::tuple<std::size_t, std::size_t, int>;  // group race, keyword, additional index
using Matches = std::vector<Match>;

Matches Served(const std::vector<std::vector<FormKey>>& groupBaseRaces, FormKey primary,
               const std::vector<FormKey>& additional) {
  std::vector<RaceStandsFor> groupRaces;
  for (const std::vector<FormKey>& baseRaces : groupBaseRaces) groupRaces.push_back({baseRaces, baseRaces});
  // Left over from an earlier variant: the call starts afresh.
  std::vector<ServedRace> served{{9, 9, 9}};
  CollectServedRaces(groupRaces, primary, additional, served);
  Matches matches;
  for (const ServedRace& race : served) matches.emplace_back(race.groupRace, race.keyword, race.additionalIndex);
  return matches;
}

TEST(ServedRaces, EachGroupRaceOncePerKeywordThatStandsForARaceOfTheSource) {
  constexpr int kPrimary = kMatchedPrimaryRace;
  struct Case {
    const char* what;
    std::vector<std::vector<FormKey>> groupBaseRaces;  // per group race, what its mapped keywords stand for
    FormKey primary;
    std::vector<FormKey> additional;
    Matches expected;
  };
  for (const Case& c : std::vector<Case>{
           {"the source's primary race", {{kNord}}, kNord, {}, {{0, 0, kPrimary}}},
           {"an additional race, once each time it is listed",
            {{kImperial}},
            kNord,
            {kImperial, kOrc, kImperial},
            {{0, 0, 0}, {0, 0, 2}}},
           {"a primary match is not counted again among the additional races",
            {{kNord}},
            kNord,
            {kNord},
            {{0, 0, kPrimary}}},
           {"two keywords that both match: listed twice, in keyword order",
            {{kImperial, kNord}},
            kNord,
            {kImperial},
            {{0, 0, 0}, {0, 1, kPrimary}}},
           {"the group's order, then the keywords'",
            {{kImperial}, {kOrc}, {kNord}},
            kNord,
            {kImperial},
            {{0, 0, 0}, {2, 0, kPrimary}}},
           {"a race standing for no race of the source", {{kOrc}}, kNord, {kImperial}, {}},
           {"a race with no mapped keyword", {{}}, kNord, {}, {}},
           {"a group without races", {}, kNord, {kImperial}, {}},
           {"the same race twice in the group", {{kNord}, {kNord}}, kNord, {}, {{0, 0, kPrimary}, {1, 0, kPrimary}}},
           {"a source serving a race no keyword stands for", {{kNord}}, kHorse, {kHorse}, {}},
       })
    EXPECT_EQ(c.expected, Served(c.groupBaseRaces, c.primary, c.additional)) << c.what;
}

TEST(ServedRaces, KeywordsStandForWhatTheMapGivesInTheirOrder) {
  const BaseRaceByKeyword map{{kNordKeyword, kNord}, {kImperialKeyword, kImperial}};
  RaceStandsFor race;
  for (const FormKey unmapped : {kUnmappedFirst, kUnmappedBetween, kUnmapped}) {
    MapKeywordsToBaseRaces(std::vector<FormKey>{unmapped}, map, race);
    EXPECT_TRUE(race.keywords.empty() && race.baseRaces.empty()) << std::hex << unmapped;
  }
  // Reused: the earlier race's entries do not stay; unmapped keywords are left out, repeats kept.
  MapKeywordsToBaseRaces(std::vector<FormKey>{kUnmappedFirst, kImperialKeyword, kUnmapped, kNordKeyword,
                                              kUnmappedBetween, kImperialKeyword},
                         map, race);
  EXPECT_EQ((std::vector<FormKey>{kImperialKeyword, kNordKeyword, kImperialKeyword}), race.keywords);
  EXPECT_EQ((std::vector<FormKey>{kImperial, kNord, kImperial}), race.baseRaces);
  MapKeywordsToBaseRaces(std::vector<FormKey>{kNordKeyword}, {}, race);
  EXPECT_TRUE(race.keywords.empty() && race.baseRaces.empty()) << "an empty map stands for nothing";
}

}  // namespace
}  // namespace rmf
