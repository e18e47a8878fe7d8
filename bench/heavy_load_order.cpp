/*
 * Builds synthetic benchmark input of any requested size: a race-group description text, armor
 * addon records, archive listings, loose file paths and index lists. Everything is derived from
 * loop indices with division and modulo, with no randomness or shared mutable state, so the
 * builders can be called in any order. What ties the outputs together is naming: the same group
 * folders, set names and piece names recur across them.
 */
#include "bench/heavy_load_order.h"

#include <cstdio>

#include "bench/bench_data.h"

namespace rmf::bench {
namespace {

constexpr unsigned kVariantRaceIds[] = {0x2F9B, 0xFCB1, 0xFCB3, 0xFCB5, 0xFCB7, 0xFCB9, 0xFCBB, 0xFCBD, 0xFCBF, 0xFCC4,
                                        0xFCC9, 0xFCE7, 0xFCE8, 0xFCE9, 0xFCEA, 0xFCEB, 0xFCEC, 0xFCED, 0xFCEE};
constexpr std::size_t kRaceIdCount = sizeof kVariantRaceIds / sizeof kVariantRaceIds[0];
// Callers index this with a literal modulo 5, so the length must stay in step with them.
const char* const kPieces[] = {"cuirass", "boots", "gauntlets", "helmet", "shield"};

std::string GroupName(std::size_t g) {
  char name[32];
  std::snprintf(name, sizeof name, "Group%02zu", g);
  return name;
}

std::string SetName(std::size_t set) {
  char name[32];
  std::snprintf(name, sizeof name, "set%05zu", set);
  return name;
}

void Lower(std::string& text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

}  // namespace

// Parent references only point to lower-numbered groups, so inheritance cannot form a cycle.
// Group03 names Group02 as male parent and Group01 as female; Group04 has neither. Neighbouring
// groups share a race id, because the second id of one is the first of the next.
std::string HeavyDescription(std::size_t groups) {
  std::string text = "Extra races.\r\n";
  for (std::size_t g = 0; g < groups; ++g) {
    const std::string male = g > 0 && g % 4 != 0 ? GroupName(g - 1) : "";
    const std::string female = g > 1 && g % 3 == 0 ? GroupName(g - 2) : "";
    char races[32];
    std::snprintf(races, sizeof races, "%X,%X,", kVariantRaceIds[g % kRaceIdCount],
                  kVariantRaceIds[(g + 1) % kRaceIdCount]);
    text += "[##" + GroupName(g) + "|" + GroupFolder(g, kMale) + "|" + GroupFolder(g, kFemale) + "|" + male + "|" +
            female + "|" + races + "##]\r\n";
  }
  return text;
}

std::vector<HeavyAddon> HeavyAddons(std::size_t count) {
  std::vector<HeavyAddon> addons(count);
  for (std::size_t n = 0; n < count; ++n) {
    const std::string base = "armor\\" + SetName(n / 5) + "\\" + kPieces[n % 5];
    addons[n].models = {base + "_0.nif", base + "_f_0.nif", base + "_1.nif", base + "_f_1.nif"};
    addons[n].paired = {1, static_cast<std::uint8_t>(n % 2)};
  }
  return addons;
}

std::vector<std::vector<std::string>> HeavyArchiveEntries(std::size_t groups, std::size_t archives,
                                                          std::size_t entries) {
  std::vector<std::vector<std::string>> result(archives);
  std::size_t entriesLeft = entries;
  std::size_t folderNo = 0;
  for (std::size_t i = 0; i < archives; ++i) {
    // Dividing by the archives still to fill hands the remainder to later ones: 10 entries over 3
    // archives split 3, 3, 4.
    std::size_t share = entriesLeft / (archives - i);
    entriesLeft -= share;
    while (share > 0) {
      const std::size_t set = folderNo / 3;
      // Each set spans three folders, one under a group folder and two plain. The sex flips after
      // each full pass over the groups, which must be nonzero here.
      const std::string folder =
          folderNo % 3 == 0
              ? "meshes\\" + GroupFolder(set % groups, static_cast<Sex>(set / groups % 2)) + "\\armor\\" + SetName(set)
              : "meshes\\armor\\" + SetName(set) + (folderNo % 3 == 1 ? "\\m" : "\\f");
      const std::size_t count = share < 20 ? share : 20;
      for (std::size_t k = 0; k < count; ++k) {
        // Skipped slots still count toward the share, so a full folder of 20 yields 18 entries.
        if (k % 7 == 6) continue;  // a texture: the reader lists mesh entries only
        std::string entry =
            folder + "/" + kPieces[k % 5] + (k % 2 ? "_f_" : "_") + std::to_string((k / 5) % 2) + ".nif";
        Lower(entry);
        result[i].push_back(std::move(entry));
      }
      share -= count;
      ++folderNo;
    }
  }
  return result;
}

std::vector<std::string> HeavyLooseFiles(std::size_t groups, std::size_t files, std::size_t archiveEntries) {
  std::vector<std::string> paths;
  for (std::size_t n = 0; n < files; ++n) {
    // 60 is three folders of 20 slots, so 600 archive entries start the loose files at set 10.
    const std::size_t set = archiveEntries / 60 + n / 5;  // the sets after those the archives cover
    std::string folder = GroupFolder(n % groups, static_cast<Sex>(n / groups % 2));
    for (char& c : folder)
      if (c == '\\') c = '/';
    paths.push_back("meshes/" + folder + "/armor/" + SetName(set) + "/" + kPieces[n % 5] + "_" + std::to_string(n % 2) +
                    ".nif");
  }
  return paths;
}

// Each list is a run of consecutive indices, wrapping in a pool twice its length, so none repeats
// within a list. With 10 entries, list 1 has races 7 to 16 and addons 12 to 19, then 0 and 1.
HeavyLists MakeHeavyLists(std::size_t lists, std::size_t entries) {
  HeavyLists result;
  result.poolSize = entries * 2;
  for (std::size_t i = 0; i < lists; ++i) {
    std::vector<std::size_t> race, addon;
    for (std::size_t j = 0; j < entries; ++j) {
      race.push_back((i * 7 + j) % result.poolSize);
      addon.push_back((i * 7 + entries / 2 + j) % result.poolSize);
    }
    result.race.push_back(std::move(race));
    result.addon.push_back(std::move(addon));
  }
  return result;
}

}  // namespace rmf::bench
