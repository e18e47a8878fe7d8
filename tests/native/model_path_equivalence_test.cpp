// The model path resolution keeps its buffers from one resolution to the next, reuses
// one lowered query buffer along the fallback chain and asks the presence index with the query's
// hash. This compares it, on many generated group maps, indexes and source paths, with the plain
// rule written out literally: a fresh "<mesh folder>\<candidate>" per group, MeshPresent with its
// own copy, a vector of visited groups. One scratch serves every resolution of a test, as one
// serves the whole variant phase.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "assets/asset_index.h"
#include "assets/asset_path.h"
#include "clean_globals.h"
#include "host/literals.h"
#include "setup/model_path.h"

namespace rmf {
namespace {

// The default rule as it is stated, character by character: the path is unchanged unless it holds
// "_1" followed by the extension (exact case) and the paired flag is set; then, with d the number
// of characters before its last ".", keep the first d - 1 of them (the whole path when d is 0) and
// append "0" and the extension when anything was kept.
std::string StatedDefaultPath(std::string_view source, std::uint8_t paired, std::string_view extension) {
  bool marked = false;
  for (std::size_t i = 0; i + 2 + extension.size() <= source.size(); ++i) {
    marked =
        marked || (source[i] == '_' && source[i + 1] == '1' && source.substr(i + 2, extension.size()) == extension);
  }
  if (paired == 0 || !marked) return std::string(source);
  std::size_t d = 0;
  for (std::size_t i = 0; i < source.size(); ++i) {
    if (source[i] == '.') d = i;
  }
  std::string kept(d == 0 ? source : source.substr(0, d - 1));
  if (!kept.empty()) kept.append("0").append(extension);
  return kept;
}

TEST(StatedDefaultPath, WorkedCases) {
  const struct {
    const char* source;
    std::uint8_t paired;
    const char* expected;
  } cases[] = {
      {"Armor\\Cuirass_1.nif", 1, "Armor\\Cuirass_0.nif"},
      {"Armor\\Cuirass_1.nif", 0, "Armor\\Cuirass_1.nif"},
      {"armor\\c_1.NIF", 1, "armor\\c_1.NIF"},
      {"x_1.nif_1.nif", 1, "x_1.nif_0.nif"},
      {"a_1.nif.bak", 1, "a_1.ni0.nif"},
      {"_1.nif", 1, "_0.nif"},
      {"Boots_0.nif", 1, "Boots_0.nif"},
  };
  for (const auto& c : cases) EXPECT_EQ(StatedDefaultPath(c.source, c.paired, ".nif"), c.expected) << c.source;
}

ResolvedModelPath LiteralResolve(const RaceGroup& group, Sex sex, std::string_view source, std::uint8_t paired) {
  const std::string meshFolder = DescrambleLiteral(lit::kMeshFolder);
  const std::string defaultName = DescrambleLiteral(lit::kDefaultGroup);
  std::vector<const RaceGroup*> visited;
  const RaceGroup* current = &group;
  for (;;) {
    visited.push_back(current);
    const std::string& folder = sex == kMale ? current->maleFolder : current->femaleFolder;
    const std::string candidate = folder + "\\" + std::string(source);
    if (MeshPresent(meshFolder + "\\" + candidate)) return {candidate, false, current};
    const RaceGroup* next = sex == kMale ? current->maleFallback : current->femaleFallback;
    if (next == nullptr || next->name == defaultName ||
        std::find(visited.begin(), visited.end(), next) != visited.end())
      return {StatedDefaultPath(source, paired, DescrambleLiteral(lit::kMeshExtension)), true};
    current = next;
  }
}

class ModelPathEquivalence : public test::CleanGlobals {};

TEST_F(ModelPathEquivalence, SameAnswersAsTheLiteralRuleOnGeneratedChainsAndIndexes) {
  const std::vector<std::string> folders = {"",       "a",         "A\\B",
                                            "a\\b\\", "c/d",       "FOUTRE LE CAMP",
                                            "\\abs",  "x\xC3\xA9", "Deep\\er\\still\\down\\below\\the\\folder"};
  const std::vector<std::string> sources = {"",          "m.nif", "Armor\\Cuirass_1.nif", "armor\\c_1.NIF",
                                            "_1.nif",    ".nif",  "x_1.nif_1.nif",        "Boots_0.nif",
                                            "a\\_1.nif", "plain", "Helm_1.nif\\sub.nif"};
  const std::string meshFolder = DescrambleLiteral(lit::kMeshFolder);
  ModelPathScratch scratch;
  std::mt19937 random(20261214);
  for (int round = 0; round < 200; ++round) {
    Clear();
    SeedDefaultGroup(g_raceGroups);
    RaceGroup* defaultGroup = &g_raceGroups.begin()->second;
    const std::size_t groupCount = 1 + random() % 12;
    std::vector<RaceGroup*> groups;
    for (std::size_t g = 0; g < groupCount; ++g) {
      const std::string name = "G" + std::to_string(g);
      RaceGroup& group = g_raceGroups[name];
      group.name = name;
      group.maleFolder = folders[random() % folders.size()];
      group.femaleFolder = folders[random() % folders.size()];
      groups.push_back(&group);
    }
    // Fallbacks anywhere: later groups, earlier groups (cycles), itself, the default group, null.
    for (RaceGroup* group : groups) {
      for (RaceGroup** fallback : {&group->maleFallback, &group->femaleFallback}) {
        const std::size_t pick = random() % (groups.size() + 2);
        *fallback = pick < groups.size() ? groups[pick] : pick == groups.size() ? defaultGroup : nullptr;
      }
    }
    // Index a random share of the paths the walks can ask for, in either half of the index.
    for (const std::string& folder : folders) {
      for (const std::string& source : sources) {
        if (random() % 3 != 0) continue;
        const std::string key = LowerAscii(meshFolder + "\\" + folder + "\\" + source);
        (random() % 2 == 0 ? g_looseFileIndex : g_archiveFileIndex).insert(key);
      }
    }
    for (const RaceGroup* group : groups) {
      for (const Sex sex : kBothSexes) {
        for (const std::string& source : sources) {
          for (std::uint8_t paired : {std::uint8_t{0}, std::uint8_t{1}, std::uint8_t{0x80}}) {
            const ResolvedModelPath expected = LiteralResolve(*group, sex, source, paired);
            const ResolvedModelPathView actual = ResolveVariantModelPath(scratch, *group, sex, source, paired);
            ASSERT_EQ(actual.path, expected.path)
                << "round " << round << " group " << group->name << " sex " << sex << " source " << source;
            ASSERT_EQ(actual.reachedDefault, expected.reachedDefault) << "round " << round << " group " << group->name;
            ASSERT_EQ(actual.foundIn, expected.foundIn) << "round " << round << " group " << group->name;
          }
        }
      }
    }
  }
}

TEST_F(ModelPathEquivalence, LongCyclicChainsEndTheSameWay) {
  // Long walks, cycles closing far from the start.
  SeedDefaultGroup(g_raceGroups);
  std::vector<RaceGroup*> chain;
  for (int g = 0; g < 40; ++g) {
    const std::string name = "C" + std::to_string(100 + g);
    RaceGroup& group = g_raceGroups[name];
    group = RaceGroup{name, "c" + std::to_string(g), "c" + std::to_string(g), nullptr, nullptr, {}};
    chain.push_back(&group);
  }
  for (std::size_t g = 0; g < chain.size(); ++g) {
    chain[g]->maleFallback = chain[(g + 1) % chain.size()];               // one long cycle
    chain[g]->femaleFallback = chain[g + 1 < chain.size() ? g + 1 : 20];  // ends in a cycle half way
  }
  const std::string meshFolder = DescrambleLiteral(lit::kMeshFolder);
  ModelPathScratch scratch;
  for (const int found : {-1, 0, 7, 8, 9, 39}) {
    g_looseFileIndex.clear();
    if (found >= 0) g_looseFileIndex.insert(meshFolder + "\\c" + std::to_string(found) + "\\m_1.nif");
    for (const Sex sex : kBothSexes) {
      for (RaceGroup* start : {chain[0], chain[5], chain[30]}) {
        const ResolvedModelPath expected = LiteralResolve(*start, sex, "M_1.nif", 1);
        const ResolvedModelPathView actual = ResolveVariantModelPath(scratch, *start, sex, "M_1.nif", 1);
        EXPECT_EQ(actual.path, expected.path) << found << " " << sex << " " << start->name;
        EXPECT_EQ(actual.reachedDefault, expected.reachedDefault);
        EXPECT_EQ(actual.foundIn, expected.foundIn);
      }
    }
  }
}

}  // namespace
}  // namespace rmf
