// The fixed local form IDs the setup looks up in the companions and in the game's own master. The
// preview reads the same tables to say what a load order offers. The in-game tests
// (tests/wine/plugin_state.h) and the heavy scenario generator (tools/gen_heavy_scenario.py) write
// them out again on purpose, as a second description that a wrong ID here does not agree with.
#pragma once

#include <array>
#include <cstdint>

namespace rmf {

// A keyword of the keyword companion and the base race of the game's own master it stands for.
struct KeywordRacePair {
  std::uint32_t keyword;
  std::uint32_t baseRace;
};

inline constexpr std::array<KeywordRacePair, 10> kKeywordRacePairs = {{
    {0x001D8A, 0x013741},
    {0x001D8B, 0x013740},
    {0x001D8C, 0x013745},
    {0x001D8D, 0x013747},
    {0x001D8E, 0x013743},
    {0x001D8F, 0x013742},
    {0x001D90, 0x013744},
    {0x001D91, 0x013748},
    {0x001D92, 0x013749},
    {0x001D93, 0x013746},
}};

// The list groups: entry i of the race companion's and the add-on companion's lists are merged.
inline constexpr std::array<std::uint32_t, 14> kRaceModListIds = {0x00AD6B, 0x00AD6F, 0x00AD73, 0x00AD76, 0x00AD75,
                                                                  0x00AD72, 0x00AD70, 0x00AD77, 0x00AD6E, 0x00AD74,
                                                                  0x00AD6D, 0x00FCAF, 0x00AD71, 0x00AD6C};
inline constexpr std::array<std::uint32_t, 14> kAddonModListIds = {0x0A8033, 0x0A8037, 0x0A8034, 0x0A803B, 0x0A8032,
                                                                   0x0A8035, 0x0A8038, 0x0A8031, 0x0A8039, 0x0A8036,
                                                                   0x0A8023, 0x0F5BDF, 0x0A8024, 0x0A803F};
// In the keyword companion; its size changes start the background merge.
inline constexpr std::uint32_t kWatchedListId = 0x000D62;
// In the race companion.
inline constexpr std::array<std::uint32_t, 19> kVariantRaceIds = {
    0x002F9B, 0x00FCB1, 0x00FCB3, 0x00FCB5, 0x00FCB7, 0x00FCB9, 0x00FCBB, 0x00FCBD, 0x00FCBF, 0x00FCC4,
    0x00FCC9, 0x00FCE7, 0x00FCE8, 0x00FCE9, 0x00FCEA, 0x00FCEB, 0x00FCEC, 0x00FCED, 0x00FCEE};

}  // namespace rmf
