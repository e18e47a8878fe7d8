/*
 * Checks the mesh lookup and the model path resolution against small indexes and group chains
 * written by hand. Each case fills the loose and archive indexes with lowercase keys, links groups
 * through one fallback per sex, and compares the answer with a stated one. A resolution asks for
 * the mesh folder, the group's folder and the source path joined by backslashes, moves to the next
 * fallback on a miss, and ends at the default path when the chain gives out. Indexes and groups
 * are globals, so both fixtures build on CleanGlobals.
 */
#include <gtest/gtest.h>

#include "assets/asset_index.h"
#include "clean_globals.h"
#include "setup/model_path.h"

namespace rmf {
namespace {

class MeshPresence : public test::CleanGlobals {};

// The match is exact once A-Z in the query are lowered: "MESHES\Foo\HELM.NIF" finds
// "meshes\foo\helm.nif", while slashes, doubled backslashes and extra leading parts are kept and
// miss. Keys must therefore be stored in lowercase.
TEST_F(MeshPresence, LowersTheQueryOnlyAndLooksInBothIndexes) {
  g_looseFileIndex = {"meshes\\foo\\helm.nif", "meshes\\both\\x.nif"};
  g_archiveFileIndex = {"meshes\\bar\\boots.nif", "meshes\\both\\x.nif", "meshes\\\xC9\\a.nif"};
  const struct {
    std::string query;
    bool present;
  } cases[] = {
      {"meshes\\foo\\helm.nif", true},    {"MESHES\\Foo\\HELM.NIF", true},
      {"meshes\\bar\\Boots.nif", true},   {"meshes\\both\\x.nif", true},
      {"meshes\\\xC9\\A.nif", true},      {"meshes\\\xE9\\a.nif", false},  // only A-Z are lowered
      {"meshes/foo/helm.nif", false},     {"meshes\\foo\\\\helm.nif", false},
      {"\\meshes\\foo\\helm.nif", false}, {"Data\\meshes\\foo\\helm.nif", false},
      {"meshes\\foo\\helm.ni", false},    {"", false},
  };
  for (const auto& c : cases) {
    std::string query = c.query;
    EXPECT_EQ(c.present, MeshPresent(query)) << c.query;
    // The copy was the string passed in, so this fails if the lookup lowers its caller's text in
    // place.
    EXPECT_EQ(c.query, query);
  }
}

class ModelPath : public test::CleanGlobals {
 protected:
  // A fallback to this group ends the walk, and the answer is then the default path.
  RaceGroup& Default() { return SeedDefaultGroup(g_raceGroups); }
};

TEST_F(ModelPath, WalksTheChainOfTheSexBeingResolved) {
  // These references are stored as fallbacks while further groups are added, so a group must keep
  // its address.
  RaceGroup& a = AddGroup("A", "a_m", "a_f");
  RaceGroup& b = AddGroup("B", "b_m", "FOUTRE LE CAMP");
  RaceGroup& c = AddGroup("C", "c_m", "c_f");
  a.maleFallback = &b;
  b.maleFallback = &c;
  a.femaleFallback = &Default();
  b.femaleFallback = &c;
  g_looseFileIndex = {"meshes\\b_m\\armor\\helm.nif", "meshes\\c_f\\armor\\helm.nif"};
  g_archiveFileIndex = {"meshes\\c_m\\armor\\boots.nif", "meshes\\a_f\\armor\\boots.nif",
                        "meshes\\foutre le camp\\armor\\x.nif"};
  // Worked default: in "armor\missing_1.nif" the last "." is at 15, so the first 14 characters,
  // "armor\missing_", are kept and "0.nif" is appended. Any nonzero flag counts as set, hence the
  // 7.
  const struct {
    const RaceGroup* group;
    Sex sex;
    std::string source;
    std::uint8_t flag;
    ResolvedModelPath expected;
  } cases[] = {
      {&a, kMale, "Armor\\Helm.nif", 1, {"b_m\\Armor\\Helm.nif", false, &b}},         // second group of the chain
      {&a, kMale, "armor\\boots.nif", 1, {"c_m\\armor\\boots.nif", false, &c}},       // third
      {&a, kFemale, "armor\\boots.nif", 0, {"a_f\\armor\\boots.nif", false, &a}},     // own folder
      {&a, kFemale, "armor\\helm.nif", 0, {"armor\\helm.nif", true}},                 // female chain stops at once
      {&b, kFemale, "armor\\helm.nif", 0, {"c_f\\armor\\helm.nif", false, &c}},       // placeholder moves on
      {&b, kFemale, "armor\\x.nif", 0, {"FOUTRE LE CAMP\\armor\\x.nif", false, &b}},  // unless such a folder is indexed
      {&a, kMale, "armor\\missing_1.nif", 1, {"armor\\missing_0.nif", true}},
      {&a, kMale, "armor\\missing_1.nif", 0, {"armor\\missing_1.nif", true}},
      {&a, kMale, "armor\\missing_2.nif", 1, {"armor\\missing_2.nif", true}},
      {&a, kMale, "armor\\missing_1.NIF", 1, {"armor\\missing_1.NIF", true}},  // the marker is case-sensitive
      {&a, kMale, "x_1.nif\\y.dds", 1, {"x_1.nif\\0.nif", true}},              // marker anywhere, last "." decides
      {&a, kMale, "_1.nif", 7, {"_0.nif", true}},
      {&a, kMale, "", 1, {"", true}},
  };
  for (const auto& row : cases) {
    const ResolvedModelPath result = ResolveVariantModelPath(*row.group, row.sex, row.source, row.flag);
    EXPECT_EQ(row.expected.path, result.path) << row.group->name << ' ' << row.sex << ' ' << row.source;
    EXPECT_EQ(row.expected.reachedDefault, result.reachedDefault)
        << row.group->name << ' ' << row.sex << ' ' << row.source;
    EXPECT_EQ(row.expected.foundIn, result.foundIn) << row.group->name << ' ' << row.sex << ' ' << row.source;
  }
}

// The key ends in a backslash because the separator is added even before an empty source.
TEST_F(ModelPath, EmptySourceFoundInAFolderKeepsTheSeparator) {
  RaceGroup& a = AddGroup("A", "a", "a");
  g_looseFileIndex = {"meshes\\a\\"};
  EXPECT_EQ("a\\", ResolveVariantModelPath(a, kMale, "", 0).path);
}

TEST_F(ModelPath, CyclesAndNullFallbacksEndAtTheDefault) {
  RaceGroup& a = AddGroup("A", "a", "a");
  RaceGroup& b = AddGroup("B", "b", "b");
  a.maleFallback = &b;
  b.maleFallback = &a;  // left by a redefinition
  a.femaleFallback = &a;
  b.femaleFallback = nullptr;
  for (const Sex sex : kBothSexes) {
    // For the male chain A leads to B and back to A, which was already visited; for the female one
    // A names itself.
    EXPECT_EQ((ResolvedModelPath{"p_0.nif", true}.path), ResolveVariantModelPath(a, sex, "p_1.nif", 1).path);
    EXPECT_TRUE(ResolveVariantModelPath(a, sex, "p.nif", 1).reachedDefault);
    EXPECT_TRUE(ResolveVariantModelPath(b, sex, "p.nif", 1).reachedDefault);
  }
  // With B's mesh indexed, the same cycle still yields it, since B is tried before the repeat is
  // noticed.
  g_archiveFileIndex = {"meshes\\b\\p.nif"};
  EXPECT_EQ("b\\p.nif", ResolveVariantModelPath(a, kMale, "p.nif", 0).path);
}

// A folder written with slashes gives loose keys with backslashes but probes with slashes: its
// files are never found, and the chain moves on.
TEST_F(ModelPath, SlashFolderIsNeverFound) {
  RaceGroup& a = AddGroup("A", "armor/foo", "armor/foo");
  g_looseFileIndex = {"meshes\\armor\\foo\\x.nif"};
  EXPECT_TRUE(ResolveVariantModelPath(a, kMale, "x.nif", 0).reachedDefault);
}

}  // namespace
}  // namespace rmf
