// The heavy load order of tools/gen_heavy_scenario.py (its defaults), rebuilt in memory for the
// native benchmarks: the same race groups and fallback chains, addon model paths, archive entries,
// loose files and companion lists, so that the native figures and the in-game ones describe one
// load order. A change to the generator's shapes belongs here too.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rmf::bench {

inline constexpr std::size_t kHeavyGroups = 20;
inline constexpr std::size_t kHeavyEligibleAddons = 30000;
inline constexpr std::size_t kHeavyArchives = 100;
inline constexpr std::size_t kHeavyArchiveEntries = 60000;
inline constexpr std::size_t kHeavyLooseFiles = 20000;
inline constexpr std::size_t kHeavyLists = 14;
inline constexpr std::size_t kHeavyListEntries = 2000;

// The race groups' directive blocks: per group its two folders, a male fallback to the previous
// group unless the group's number is a multiple of 4, a female one two groups back when it is a
// multiple of 3 (chains of up to four groups), and two races from the race companion.
std::string HeavyDescription(std::size_t groups = kHeavyGroups);

// An eligible addon's four model paths (by SlotOfModel's order) and its paired flags (by Sex).
struct HeavyAddon {
  std::array<std::string, 4> models;
  std::array<std::uint8_t, 2> paired;
};
std::vector<HeavyAddon> HeavyAddons(std::size_t count = kHeavyEligibleAddons);

// Each archive's entries as the archive reader lists them: mesh entries only, "folder/file", A-Z
// lowered; a third of the folders lie below group folders.
std::vector<std::vector<std::string>> HeavyArchiveEntries(std::size_t groups = kHeavyGroups,
                                                          std::size_t archives = kHeavyArchives,
                                                          std::size_t entries = kHeavyArchiveEntries);

// The loose files below the group folders, relative to the data folder, "/"-separated.
std::vector<std::string> HeavyLooseFiles(std::size_t groups = kHeavyGroups, std::size_t files = kHeavyLooseFiles,
                                         std::size_t archiveEntries = kHeavyArchiveEntries);

// The companions' lists as numbers into a pool of 2 * entries forms: race list i and addon list i
// share half their entries.
struct HeavyLists {
  std::size_t poolSize = 0;
  std::vector<std::vector<std::size_t>> race;
  std::vector<std::vector<std::size_t>> addon;
};
HeavyLists MakeHeavyLists(std::size_t lists = kHeavyLists, std::size_t entries = kHeavyListEntries);

}  // namespace rmf::bench
