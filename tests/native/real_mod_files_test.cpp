// Mod files written by other people's tools (the game's editor, xEdit and the like), read in
// place from the shared test data.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "mod_files/load_order_reader.h"
#include "mod_files/mod_file_format.h"
#include "mod_files/record_inflate.h"
#include "mod_files/windows1252.h"
#include "shared_data.h"
#include "testsupport/mod_file_writer.h"

namespace rmf::mod_files {
namespace {

namespace fs = std::filesystem;
namespace ts = testsupport;
using Names = std::vector<std::string>;
using FormIds = std::vector<std::uint32_t>;

const fs::path kModFiles = test::kSharedDataDir / "plugins";
using RealModFiles = test::SharedDataTest;

std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A stand-in for a master file that is not in the test data (the game's own files).
ModFileContents Stub(const std::string& name) {
  return ReadModFileBytes(ts::HeaderRecord({.flags = kMasterFileFlag}), name);
}

// Builds a load order from stand-ins and real files, in the order given.
LoadOrderContents LoadOrder(const Names& stubs, const std::vector<fs::path>& files) {
  Names names = stubs;
  for (const fs::path& file : files) names.push_back(file.filename().string());
  LoadOrderContents contents;
  for (std::size_t i = 0; i < names.size(); ++i)
    AddToLoadOrder(contents, i < stubs.size() ? Stub(names[i]) : ReadModFile(files[i - stubs.size()]), names, i);
  return contents;
}

std::string Problems(const LoadOrderContents& contents) {
  std::string text;
  for (const ModFileProblem& p : contents.problems) text += DescribeProblem(p) + "\n";
  return text;
}

TEST_F(RealModFiles, EveryFileReadsWithoutDamageAndAlikeFromFileAndSpan) {
  ASSERT_TRUE(fs::is_directory(kModFiles)) << kModFiles;
  int files = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(kModFiles)) {
    if (entry.path().extension() != ".esm" && entry.path().extension() != ".esp") continue;
    SCOPED_TRACE(entry.path().string());
    const std::vector<std::uint8_t> bytes = ReadBytes(entry.path());
    for (ReadScope scope : {ReadScope::kNeededGroups, ReadScope::kEveryGroup}) {
      const ModFileContents fromFile = ReadModFile(entry.path(), scope);
      EXPECT_FALSE(fromFile.damage) << DescribeProblem(*fromFile.damage);
      EXPECT_TRUE(fromFile.header);
      const ModFileContents fromSpan = ReadModFileBytes(bytes, fromFile.fileName, scope);
      EXPECT_EQ(fromSpan.header, fromFile.header);
      EXPECT_EQ(fromSpan.records, fromFile.records);
    }
    ++files;
  }
  EXPECT_EQ(22, files);
}

TEST_F(RealModFiles, CampfireHeaderAndRecords) {
  const ModFileContents contents = ReadModFile(kModFiles / "campfire" / "Campfire.esm");
  ASSERT_FALSE(contents.damage) << DescribeProblem(*contents.damage);
  const ModFileHeader& header = *contents.header;
  EXPECT_EQ((Names{"Skyrim.esm", "Update.esm"}), header.masters);
  EXPECT_FALSE(IsMasterFile(header));  // an .esm without the master flag, as released
  EXPECT_EQ("Chesko", header.author);
  EXPECT_EQ("Adds a complete set of camping gear for the player.", header.description);
  EXPECT_EQ(1704u, header.recordCount);

  const ModFileRecords& r = contents.records;
  EXPECT_EQ(16u, r.keywords.size());
  EXPECT_EQ(22u, r.formLists.size());
  EXPECT_EQ(77u, r.armors.size());
  EXPECT_EQ(38u, r.armorAddons.size());
  EXPECT_TRUE(r.races.empty());

  const auto addon = std::find_if(r.armorAddons.begin(), r.armorAddons.end(),
                                  [](const ArmorAddonRecord& a) { return a.id.formId == 0x0203FAA4; });
  ASSERT_NE(r.armorAddons.end(), addon);
  EXPECT_EQ("_Camp_Cloak_BasicFurAA", addon->id.editorId);
  EXPECT_EQ(448447u, addon->id.fileOffset);
  EXPECT_EQ(0x19u, addon->primaryRace);
  EXPECT_EQ((std::array<std::uint8_t, 2>{10, 10}), addon->priorities);
  EXPECT_EQ((std::array<std::uint8_t, 2>{0, 0}), addon->pairedModel);
  EXPECT_EQ(
      (std::array<std::string, 4>{"campfire\\_Camp_Cloak_Fur_M_1.nif", "campfire\\_Camp_Cloak_Fur_F_1.nif", "", ""}),
      addon->models);
  ASSERT_EQ(24u, addon->additionalRaces.size());
  EXPECT_EQ(0x00013740u, addon->additionalRaces.front());
  EXPECT_EQ(0x0008883Au, addon->additionalRaces[1]);
  EXPECT_EQ(0x00088884u, addon->additionalRaces.back());

  EXPECT_EQ("_Camp_Backpack_Brown_Dibella", r.armors[0].id.editorId);
  EXPECT_EQ(FormIds{0x0202D804}, r.armors[0].addons);
}

TEST_F(RealModFiles, CampfireFormIdsMapThroughItsMasters) {
  // Another master between Campfire's two shifts Update.esm's forms and Campfire's own.
  const LoadOrderContents c =
      LoadOrder({"Skyrim.esm", "Dawnguard.esm", "Update.esm"},
                {kModFiles / "campfire" / "Campfire.esm", kModFiles / "campfire" / "CampfireTutorial_Shack.esp"});
  EXPECT_TRUE(c.problems.empty()) << Problems(c);
  ASSERT_EQ(16u, c.keywords.size());
  EXPECT_EQ(1u, c.keywords.count(0x02CCA001));  // stored 0x01CCA001: overrides Update.esm's keyword
  EXPECT_EQ("_Camp_Cloak_BasicFurAA", c.armorAddons.at(0x0303FAA4).id.editorId);
  EXPECT_EQ(0x00013740u, c.armorAddons.at(0x0303FAA4).additionalRaces.front());
  EXPECT_EQ(FormIds{0x0302D804}, c.armors.at(0x0302D81F).addons);
  // The tutorial's list is stored under Campfire's index and holds the tutorial's own forms.
  const FormListRecord& tents = c.formLists.at(0x0303AD4C);
  EXPECT_EQ("_Camp_TentActivators", tents.id.editorId);
  ASSERT_EQ(12u, tents.entries.size());
  EXPECT_EQ(0x030397AFu, tents.entries.front());
  EXPECT_EQ(0x04002DC4u, tents.entries.back());
}

// The reader only inflates the record kinds it needs, none of which Campfire compresses; its
// compressed cells and navigation meshes are inflated here one by one, found by a walk of its own.
TEST_F(RealModFiles, CompressedRecordsInflateToTheirDeclaredSize) {
  for (const auto& [file, expected] : {std::pair{"campfire/Campfire.esm", 10}, {"xedit-lib/xtest-4.esp", 1}}) {
    SCOPED_TRACE(file);
    const std::vector<std::uint8_t> bytes = ReadBytes(kModFiles / file);
    int compressed = 0;
    std::vector<std::uint8_t> inflated;
    std::vector<Subrecord> subrecords;
    for (std::size_t at = 0; at + kEntryHeaderSize <= bytes.size();) {
      const RecordHeader header = LoadRecordHeader(bytes, at);
      if (header.type == kGroupTag) {
        at += kEntryHeaderSize;  // into the group
        continue;
      }
      ASSERT_LE(at + kEntryHeaderSize + header.dataSize, bytes.size());
      if ((header.flags & kCompressedRecordFlag) != 0) {
        const Bytes data(bytes.data() + at + kEntryHeaderSize, header.dataSize);
        EXPECT_EQ(std::nullopt, InflateRecordData(data, inflated)) << at;
        EXPECT_EQ(LoadU32(data, 0), inflated.size());
        EXPECT_FALSE(SplitSubrecords(inflated, subrecords)) << at;
        EXPECT_FALSE(subrecords.empty());
        ++compressed;
      }
      at += kEntryHeaderSize + header.dataSize;
    }
    EXPECT_EQ(expected, compressed);
  }
}

TEST_F(RealModFiles, DescriptionInWindows1252ShowsInUtf8) {
  const ModFileContents blank = ReadModFile(kModFiles / "testing-plugins" / "Blank.esp");
  ASSERT_TRUE(blank.header);
  EXPECT_EQ("\x80\x83\x8A", blank.header->description);
  EXPECT_EQ("\xE2\x82\xAC\xC6\x92\xC5\xA0", Windows1252ToUtf8(blank.header->description));  // "€ƒŠ"
}

// Blank.esm's file header holds a 65,536-byte subrecord behind an XXXX; read with any other size,
// the subrecords after it fall out of step.
TEST_F(RealModFiles, OversizeSubrecordInTheFileHeader) {
  std::vector<std::uint8_t> bytes = ReadBytes(kModFiles / "testing-plugins" / "Blank.esm");
  const ModFileContents contents = ReadModFileBytes(bytes, "Blank.esm");
  ASSERT_FALSE(contents.damage) << DescribeProblem(*contents.damage);
  EXPECT_TRUE(IsMasterFile(*contents.header));
  EXPECT_EQ("v5.0", contents.header->description);

  const std::size_t oversize = 24 + 18 + 7 + 11;  // TES4 header, HEDR, CNAM, SNAM
  ASSERT_EQ(0x00010000u, LoadU32(bytes, oversize + 6));
  ts::PutU32(bytes, oversize + 6, 0xFFFF);
  const ModFileContents misread = ReadModFileBytes(bytes, "Blank.esm");
  ASSERT_TRUE(misread.damage);
  EXPECT_EQ("TES4 record 00000000: subrecord header cut off: 1 bytes left", misread.damage->what);
}

TEST_F(RealModFiles, MastersResolveAcrossTheTestingPlugins) {
  const fs::path folder = kModFiles / "testing-plugins";
  const Names order = {"Blank.esm",
                       "Blank - Different.esm",
                       "Blank - Master Dependent.esm",
                       "Blank - Different Master Dependent.esm",
                       "Blank.esp",
                       "Blank - Different.esp",
                       "Blank - Master Dependent.esp",
                       "Blank - Different Master Dependent.esp",
                       "Blank - Plugin Dependent.esp",
                       "Blank - Different Plugin Dependent.esp"};
  const LoadOrderContents c = ReadLoadOrder(folder, order);
  EXPECT_TRUE(c.problems.empty()) << Problems(c);
  for (const LoadOrderFile& file : c.files) EXPECT_TRUE(file.contributed) << file.name;

  // A dependent loaded before its master cannot load.
  const Names wrong = {"Blank - Plugin Dependent.esp", "Blank.esp"};
  const LoadOrderContents w = ReadLoadOrder(folder, wrong);
  ASSERT_EQ(1u, w.problems.size());
  EXPECT_EQ("Blank - Plugin Dependent.esp, offset 0 (0x0): needs master 'Blank.esp', which is not loaded before it",
            DescribeProblem(w.problems[0]));
}

// xtest-4.esp holds deliberate errors for xEdit to find: an armor whose addon comes after the
// fields that usually follow it, and a book whose keyword names file index 5 of a file with three
// masters. The book is not read; the armor's addon is read wherever it stands.
TEST_F(RealModFiles, XeditTestPluginsWithDeliberateErrors) {
  const fs::path folder = kModFiles / "xedit-lib";
  const LoadOrderContents c =
      LoadOrder({"Skyrim.esm", "Update.esm"}, {folder / "xtest-1.esp", folder / "xtest-2.esp", folder / "xtest-4.esp"});
  EXPECT_TRUE(c.problems.empty()) << Problems(c);
  EXPECT_TRUE(IsMasterFile(*c.files[2].header));  // xtest-1.esp carries the master flag
  EXPECT_EQ("UESTest", c.armors.at(0x04000802).id.editorId);
  EXPECT_EQ(FormIds{0x01001012}, c.armors.at(0x04000802).addons);
  // xtest-4 overrides keywords that xtest-1 injected into Skyrim.esm's range.
  EXPECT_EQ("InjectedTest2", c.keywords.at(0x00C23801).id.editorId);
  EXPECT_EQ("InjectedTest", c.keywords.at(0x00C23800).id.editorId);  // only xtest-1 defines it
  // xtest-2 overrides the game's iron gauntlets; the addon is the game's.
  EXPECT_EQ(FormIds{0x00012E47}, c.armors.at(0x00012E46).addons);
}

// A damaged file in the middle of the load order: a clear message, and the files after it read,
// including one that needs it as a master.
TEST_F(RealModFiles, ACutOffFileGivesAClearMessageAndTheRestIsRead) {
  const fs::path folder = kModFiles / "campfire";
  std::vector<std::uint8_t> cut = ReadBytes(folder / "Campfire.esm");
  cut.resize(120000);  // inside the armor group at 113,640
  Names names = {"Skyrim.esm", "Update.esm", "Campfire.esm", "CampfireTutorial_Shack.esp"};
  LoadOrderContents c;
  AddToLoadOrder(c, Stub(names[0]), names, 0);
  AddToLoadOrder(c, Stub(names[1]), names, 1);
  AddToLoadOrder(c, ReadModFileBytes(cut, names[2]), names, 2);
  AddToLoadOrder(c, ReadModFile(folder / names[3]), names, 3);
  ASSERT_EQ(1u, c.problems.size());
  EXPECT_EQ(
      "Campfire.esm, offset 113640 (0x1BBE8): group 'ARMO' of 42499 bytes runs past the end of the file (6360 bytes "
      "left)",
      DescribeProblem(c.problems[0]));
  EXPECT_FALSE(c.files[2].contributed);
  EXPECT_TRUE(c.files[3].contributed);
  EXPECT_TRUE(c.keywords.empty());
  EXPECT_EQ(12u, c.formLists.at(0x0203AD4C).entries.size());
}

}  // namespace
}  // namespace rmf::mod_files
