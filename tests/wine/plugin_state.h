// In-game tests of the plugin's own code (linked into the test DLL): a clean plugin state per test
// and a game with the companion mods in its load order.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/host.h"
#include "sim/game.h"
#include "tests/wine/game_test.h"

namespace rmf::test {

// Clears every table of the plugin and copies the factory cells (as at library load, when the
// game may not have filled them yet), then starts the game if it has not started.
void ResetPluginState();

// The companions' fixed local form IDs, written out again on purpose: a second description of the
// plugin's table (setup/fixed_forms.h), so that a wrong ID there fails the in-game tests instead of
// agreeing with itself. Change both together.
inline constexpr std::array<std::uint32_t, 10> kKeywordIds = {0x1D8A, 0x1D8B, 0x1D8C, 0x1D8D, 0x1D8E,
                                                              0x1D8F, 0x1D90, 0x1D91, 0x1D92, 0x1D93};
inline constexpr std::array<std::uint32_t, 10> kBaseRaceIds = {0x13741, 0x13740, 0x13745, 0x13747, 0x13743,
                                                               0x13742, 0x13744, 0x13748, 0x13749, 0x13746};
inline constexpr std::array<std::uint32_t, 14> kRaceListIds = {0xAD6B, 0xAD6F, 0xAD73, 0xAD76, 0xAD75, 0xAD72, 0xAD70,
                                                               0xAD77, 0xAD6E, 0xAD74, 0xAD6D, 0xFCAF, 0xAD71, 0xAD6C};
inline constexpr std::array<std::uint32_t, 14> kAddonListIds = {0xA8033, 0xA8037, 0xA8034, 0xA803B, 0xA8032,
                                                                0xA8035, 0xA8038, 0xA8031, 0xA8039, 0xA8036,
                                                                0xA8023, 0xF5BDF, 0xA8024, 0xA803F};
inline constexpr std::uint32_t kWatchedListId = 0xD62;
inline constexpr std::array<std::uint32_t, 19> kVariantRaceIds = {
    0x2F9B, 0xFCB1, 0xFCB3, 0xFCB5, 0xFCB7, 0xFCB9, 0xFCBB, 0xFCBD, 0xFCBF, 0xFCC4,
    0xFCC9, 0xFCE7, 0xFCE8, 0xFCE9, 0xFCEA, 0xFCEB, 0xFCEC, 0xFCED, 0xFCEE};

struct FamilyOptions {
  bool keywordCompanion = true;
  bool raceCompanion = true;
  bool addonCompanion = true;
  std::string raceCompanionDescription;
  // Mods loaded after the base game and before the companions: file name and description.
  std::vector<std::pair<std::string, std::optional<std::string>>> modsBefore;
};

// Load order: 0 the base game, 1 keyword companion, 2 race companion, 3 add-on companion (each
// when present, so later indices move up). Every fixed form exists.
struct Family {
  std::uint8_t keywordIndex = 0xFF, raceIndex = 0xFF, addonIndex = 0xFF;
  std::array<sim::KeywordForm*, 10> keywords{};
  std::array<sim::RaceForm*, 10> baseRaces{};
  std::array<sim::ListForm*, 14> raceLists{};
  std::array<sim::ListForm*, 14> addonLists{};
  sim::ListForm* watched = nullptr;
  std::array<sim::RaceForm*, 19> variantRaces{};
};
Family BuildFamily(const FamilyOptions& options = {});

inline std::uint32_t FormId(std::uint8_t index, std::uint32_t local) { return (std::uint32_t{index} << 24) | local; }

template <class T>
T* Host(void* simObject) {
  return reinterpret_cast<T*>(simObject);
}

// Entries of a game array, in order.
std::vector<void*> Entries(const sim::HostArray& array);

class PluginTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    ResetPluginState();
  }
};

}  // namespace rmf::test
