// Form IDs mapped from each file's own master list to the load order, later definitions
// replacing earlier ones, and files that cannot take part.
#include "mod_files/load_order_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "mod_files/form_ids.h"
#include "testsupport/mod_file_writer.h"

namespace rmf::mod_files {
namespace {

namespace ts = testsupport;
using ts::ModFileBytes;
using Names = std::vector<std::string>;
using FormIds = std::vector<std::uint32_t>;

// The top byte of a stored form ID counts through the file's own masters, and the value after the
// last master means the file itself. The map swaps that byte for the load-order position and
// leaves the low 24 bits alone.
TEST(FormIdMap, MapsEachFileIndexToItsLoadOrderPosition) {
  const Names loadOrder = {"Skyrim.esm", "Update.esm", "Dawnguard.esm", "Mod.esp", "Later.esp"};
  // Spelled in another case than the load order has it, because master names must match regardless
  // of case.
  const Names masters = {"skyrim.ESM", "Dawnguard.esm"};
  const FormIdMap map = MakeFormIdMap(masters, 3, loadOrder);
  struct Case {
    std::uint32_t stored;
    std::optional<std::uint32_t> mapped;
  };
  // With two masters, 0x01000800 has index 1, which is Dawnguard.esm at position 2, hence
  // 0x02000800. Index 2 equals the number of masters, so it is the file itself at position 3.
  // Index 3 and above name nothing.
  for (const Case& c : std::vector<Case>{{0x00012345, 0x00012345},
                                         {0x01000800, 0x02000800},  // second master
                                         {0x02ABCDEF, 0x03ABCDEF},  // the file itself
                                         {0x03000800, std::nullopt},
                                         {0xFF000001, std::nullopt}})
    EXPECT_EQ(c.mapped, ToLoadOrderFormId(map, c.stored)) << std::hex << c.stored;

  // A master loaded after the file, or not at all, stays unmapped.
  const FormIdMap late = MakeFormIdMap(Names{"Later.esp", "Missing.esm"}, 3, loadOrder);
  EXPECT_EQ(std::nullopt, ToLoadOrderFormId(late, 0x00000800));
  EXPECT_EQ(std::nullopt, ToLoadOrderFormId(late, 0x01000800));
  // Unmapped masters still take up their indexes, so the file's own index stays 2 and leads to its
  // position 3.
  EXPECT_EQ(0x03000800u, ToLoadOrderFormId(late, 0x02000800));

  // Positions stop at 0xFE: 0xFF means "not loaded".
  Names long_(256);
  for (std::size_t i = 0; i < long_.size(); ++i) long_[i] = "File" + std::to_string(i) + ".esp";
  // No masters, so index 0 is the file itself, and position 254 becomes the top byte 0xFE.
  EXPECT_EQ(0xFE000001u, ToLoadOrderFormId(MakeFormIdMap({}, 254, long_), 0x00000001));
  EXPECT_EQ(std::nullopt, ToLoadOrderFormId(MakeFormIdMap({}, 255, long_), 0x00000001));
  // Here index 0 is a master at position 255, so the limit holds for masters as well as for the
  // file itself.
  EXPECT_EQ(std::nullopt, ToLoadOrderFormId(MakeFormIdMap(Names{"File255.esp"}, 255, long_), 0x00000001));
}

ModFileBytes ModFile(const Names& masters, const ModFileBytes& groups) {
  return ts::Join({ts::HeaderRecord({.masters = masters}), groups});
}

// Grows a load order one file at a time. Each Add reads its file against only the names added so
// far, so a master added later cannot be found; a test that needs the whole order known up front
// has to fill names itself.
struct LoadOrderBuilder {
  Names names;
  LoadOrderContents contents;

  void Add(const std::string& name, const ModFileBytes& bytes) {
    names.push_back(name);
    // The name was pushed just before, so names.size() - 1 is this file's own position.
    AddToLoadOrder(contents, ReadModFileBytes(bytes, name), names, names.size() - 1);
  }
};

TEST(LoadOrder, LaterDefinitionsReplaceEarlierOnes) {
  LoadOrderBuilder order;
  order.names = {"Base.esm", "Patch.esp", "Last.esp"};  // the whole order is known before reading
  const auto add = [&](std::size_t position, const ModFileBytes& bytes) {
    AddToLoadOrder(order.contents, ReadModFileBytes(bytes, order.names[position]), order.names, position);
  };
  // Without masters, index 0 is the file itself, so 0x000801 is its own record.
  add(0, ModFile({}, ts::Join({ts::Group("KYWD", ts::KeywordRecord(0x000801, "KwBase")),
                               ts::Group("ARMO", ts::Join({ts::ArmorRecord(0x000800, "Old", {0x000900}),
                                                           ts::ArmorRecord(0x000810, "Kept", {})}))})));
  // With one master, 0x00000800 and 0x00000810 replace records of Base.esm, while 0x01000800 is a
  // new armor of Patch.esp that shares only the low digits with the first.
  add(1, ModFile({"Base.esm"}, ts::Group("ARMO", ts::Join({ts::ArmorRecord(0x00000800, "New", {0x01000901}),
                                                           ts::ArmorRecord(0x01000800, "Own", {0x00000900}),
                                                           ts::ArmorRecord(0x00000810, "Once", {}),
                                                           ts::ArmorRecord(0x00000810, "Twice", {})}))));
  // The masters stand in load order with none left out, so every ID here maps to itself:
  // 0x01000800 replaces the armor Patch.esp added.
  add(2, ModFile({"Base.esm", "Patch.esp"},
                 ts::Group("ARMO", ts::ArmorRecord(0x01000800, "PatchedAgain", {0x00000801, 0x02000A00}))));
  const LoadOrderContents& c = order.contents;
  // The addons named above have no records of their own, yet no problem is reported: a reference
  // is checked for its file index, not for a record behind it.
  EXPECT_TRUE(c.problems.empty());
  ASSERT_EQ(3u, c.files.size());
  EXPECT_TRUE(c.files[0].contributed && c.files[1].contributed && c.files[2].contributed);
  EXPECT_EQ((Names{"Base.esm", "Patch.esp"}), c.files[2].header->masters);

  ASSERT_EQ(3u, c.armors.size());
  EXPECT_EQ("New", c.armors.at(0x00000800).id.editorId);
  // The later record replaces the whole earlier one; its addon list is not joined with the old
  // one, so 0x000900 is gone.
  EXPECT_EQ(FormIds{0x01000901}, c.armors.at(0x00000800).addons);
  EXPECT_EQ("Twice", c.armors.at(0x00000810).id.editorId);  // the later of two in one file
  EXPECT_EQ("PatchedAgain", c.armors.at(0x01000800).id.editorId);
  EXPECT_EQ((FormIds{0x00000801, 0x02000A00}), c.armors.at(0x01000800).addons);
  EXPECT_EQ(0x01000800u, c.armors.at(0x01000800).id.formId);
  EXPECT_EQ("KwBase", c.keywords.at(0x00000801).id.editorId);
}

// Mod.esp sits at position 2 but has a single master, so its own index is 1 and its own IDs change
// from 0x01 to 0x02. Other.esm is loaded only to make the two numbers differ; without it an ID
// left unmapped would pass unnoticed.
TEST(LoadOrder, EveryReferenceOfEveryKindIsMapped) {
  LoadOrderBuilder order;
  order.Add("Skyrim.esm", ModFile({}, {}));
  order.Add("Other.esm", ModFile({}, {}));
  ts::AddonFields addon;
  addon.formId = 0x01000A00;
  addon.primaryRace = 0x00000019;
  addon.additionalRaces = {0x01000D00, 0};
  order.Add("Mod.esp",
            ModFile({"Skyrim.esm"}, ts::Join({
                                        ts::Group("KYWD", ts::KeywordRecord(0x01000800, "Kw")),
                                        ts::Group("RACE", ts::RaceRecord(0x01000D00, "R", 1, {0x01000800})),
                                        ts::Group("FLST", ts::FormListRecord(0x01000E00, "L", {0x01000D00, 0})),
                                        ts::Group("ARMO", ts::ArmorRecord(0x01000B00, "A", {0x01000A00})),
                                        ts::Group("ARMA", ts::ArmorAddonRecord(addon)),
                                    })));
  const LoadOrderContents& c = order.contents;
  EXPECT_TRUE(c.problems.empty());
  EXPECT_EQ(1u, c.keywords.count(0x02000800));
  EXPECT_EQ(FormIds{0x02000800}, c.races.at(0x02000D00).keywords);
  EXPECT_EQ((FormIds{0x02000D00, 0}), c.formLists.at(0x02000E00).entries);  // a null entry stays null
  EXPECT_EQ(FormIds{0x02000A00}, c.armors.at(0x02000B00).addons);
  const ArmorAddonRecord& mapped = c.armorAddons.at(0x02000A00);
  // Index 0 is Skyrim.esm at position 0, so this reference keeps its value.
  EXPECT_EQ(0x00000019u, mapped.primaryRace);
  EXPECT_EQ((FormIds{0x02000D00, 0}), mapped.additionalRaces);
}

// Both texts must occur in the same problem: the file name in full, the message only in part.
bool Mentions(const std::vector<ModFileProblem>& problems, const std::string& file, const std::string& part) {
  for (const ModFileProblem& p : problems)
    if (p.file == file && p.what.find(part) != std::string::npos) return true;
  return false;
}

TEST(LoadOrder, FilesThatCannotLoadAreReportedAndTheRestIsRead) {
  LoadOrderBuilder order;
  order.Add("Base.esm", ModFile({}, ts::Group("KYWD", ts::KeywordRecord(0x000801, "Base"))));
  ModFileBytes broken = ModFile({"Base.esm"}, ts::Group("KYWD", ts::KeywordRecord(0x00000801, "Broken")));
  // One missing byte at the end leaves the stated sizes larger than the data, while the header
  // record at the front can still be read.
  broken.resize(broken.size() - 1);
  order.Add("Broken.esp", broken);
  order.Add("NeedsMissing.esp", ModFile({"Base.esm", "Missing.esm"}, ts::Group("KYWD", ts::KeywordRecord(0x801, "X"))));
  // After.esp does get loaded, but only after this file, which counts the same as a missing
  // master.
  order.Add("NeedsLater.esp", ModFile({"After.esp"}, ts::Group("KYWD", ts::KeywordRecord(0x801, "Y"))));
  order.Add("After.esp", ModFile({}, {}));
  order.Add("Good.esp", ModFile({"Base.esm"}, ts::Group("KYWD", ts::Join({ts::KeywordRecord(0x01000802, "Own"),
                                                                          ts::KeywordRecord(0x00000801, "Over")}))));
  const LoadOrderContents& c = order.contents;
  ASSERT_EQ(6u, c.files.size());
  EXPECT_FALSE(c.files[1].contributed);
  EXPECT_TRUE(c.files[1].header);  // read before the damage
  EXPECT_FALSE(c.files[2].contributed);
  EXPECT_FALSE(c.files[3].contributed);
  EXPECT_TRUE(c.files[5].contributed);
  // One problem for each rejected file; none of their records are taken over.
  ASSERT_EQ(3u, c.problems.size());
  EXPECT_TRUE(Mentions(c.problems, "Broken.esp", "runs past the end of the file"));
  EXPECT_TRUE(Mentions(c.problems, "NeedsMissing.esp", "needs master 'Missing.esm', which is not loaded before it"));
  EXPECT_TRUE(Mentions(c.problems, "NeedsLater.esp", "needs master 'After.esp'"));
  // Positions are kept: the good file's own forms take its place in the order.
  ASSERT_EQ(2u, c.keywords.size());
  EXPECT_EQ("Over", c.keywords.at(0x00000801).id.editorId);
  // Good.esp is the sixth file, so its own index 1 becomes position 5, although three files before
  // it contributed nothing.
  EXPECT_EQ("Own", c.keywords.at(0x05000802).id.editorId);

  // No form ID's top byte can name position 255 and later.
  Names many(256, "Filler.esp");
  many.back() = "Last.esp";
  LoadOrderContents late;
  AddToLoadOrder(late, ReadModFileBytes(ModFile({}, ts::Group("KYWD", ts::KeywordRecord(0x801, "Z"))), "Last.esp"),
                 many, 255);
  EXPECT_FALSE(late.files[0].contributed);
  EXPECT_TRUE(late.keywords.empty());
  EXPECT_TRUE(Mentions(late.problems, "Last.esp", "load-order position 255 is past the last one (254)"));
}

// With one master, index 0 is Skyrim.esm and 1 is Mod.esp itself, so 0x02 and 0x05 name no file.
// What is dropped depends on where the ID stands: a record's own ID costs the record, a reference
// costs only that reference.
TEST(LoadOrder, FormIdsNamingNoFileAreDroppedWithAProblem) {
  LoadOrderBuilder order;
  order.Add("Skyrim.esm", ModFile({}, {}));
  ts::AddonFields addon;
  addon.formId = 0x01000A00;
  addon.editorId = "Addon";
  addon.primaryRace = 0x05000019;
  addon.additionalRaces = {0x00000019, 0x02000001, 0x01000D00};
  order.Add("Mod.esp",
            ModFile({"Skyrim.esm"}, ts::Join({ts::Group("KYWD", ts::Join({ts::KeywordRecord(0x02000800, "Stray"),
                                                                          ts::KeywordRecord(0x01000801, "Fine")})),
                                              ts::Group("ARMA", ts::ArmorAddonRecord(addon))})));
  const LoadOrderContents& c = order.contents;
  // Bad IDs do not reject the file; its other records are still taken.
  EXPECT_TRUE(c.files[1].contributed);
  EXPECT_EQ(1u, c.keywords.size());
  EXPECT_EQ("Fine", c.keywords.at(0x01000801).id.editorId);
  const ArmorAddonRecord& mapped = c.armorAddons.at(0x01000A00);
  // A single reference that cannot be mapped becomes null, whereas in the list below the entry is
  // removed and the others close up in order.
  EXPECT_EQ(0u, mapped.primaryRace);
  EXPECT_EQ((FormIds{0x00000019, 0x01000D00}), mapped.additionalRaces);
  // One for the stray keyword and one for each of the addon's two bad references.
  ASSERT_EQ(3u, c.problems.size());
  EXPECT_EQ(
      "KYWD record 02000800 ('Stray') is left out: its file index names no file of the file's 1 masters "
      "and itself",
      c.problems[0].what);
  EXPECT_TRUE(Mentions(c.problems, "Mod.esp", "ARMA record 01000A00 ('Addon') refers to 05000019"));
  EXPECT_TRUE(Mentions(c.problems, "Mod.esp", "ARMA record 01000A00 ('Addon') refers to 02000001"));
  EXPECT_NE(0u, c.problems[0].offset);  // the record's own offset
}

TEST(LoadOrder, ReadsNamedFilesFromAFolder) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      ("rmf_load_order_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  std::filesystem::create_directories(folder);
  const auto write = [&](const std::string& name, const ModFileBytes& bytes) {
    // The stream is a temporary that closes at the end of the statement, so the bytes are on disk
    // before ReadLoadOrder opens the file. Binary mode keeps newline bytes as they are on Windows.
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  };
  write("Base.esm", ModFile({}, ts::Group("KYWD", ts::KeywordRecord(0x000801, "Base"))));
  write("Mod.esp", ModFile({"Base.esm"}, ts::Group("KYWD", ts::KeywordRecord(0x01000801, "Mod"))));
  const Names loadOrder = {"Base.esm", "Gone.esp", "Mod.esp"};
  const LoadOrderContents c = ReadLoadOrder(folder, loadOrder);
  // Everything needed is in c by now. Removing the folder before the checks means a failed ASSERT,
  // which leaves the test at once, does not leave it behind.
  std::filesystem::remove_all(folder);
  ASSERT_EQ(3u, c.files.size());
  // A file that cannot be opened still keeps its entry and its position, which is why the keyword
  // of Mod.esp is found under 0x02 and not 0x01.
  EXPECT_EQ("Gone.esp", c.files[1].name);
  EXPECT_FALSE(c.files[1].header);
  ASSERT_EQ(1u, c.problems.size());
  EXPECT_EQ("Gone.esp, offset 0 (0x0): cannot open the file", DescribeProblem(c.problems[0]));
  EXPECT_EQ("Base", c.keywords.at(0x00000801).id.editorId);
  EXPECT_EQ("Mod", c.keywords.at(0x02000801).id.editorId);
}

}  // namespace
}  // namespace rmf::mod_files
