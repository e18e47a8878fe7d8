// Mod files built in code: what the reader takes from each record kind, compressed records and
// oversize subrecords, the two read scopes, and one damaged file per failure mode.
#include "mod_files/mod_file_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "mod_files/record_inflate.h"
#include "mod_files/windows1252.h"
#include "testsupport/case_name.h"
#include "testsupport/mod_file_writer.h"

namespace rmf::mod_files {
namespace {

namespace ts = testsupport;
using ts::ModFileBytes;
using FormIds = std::vector<std::uint32_t>;

// Record headers and group headers are both 24 bytes long, so this one constant strips a record's
// header in SampleGroups and Deflated, and also steps over a group's header when an expected
// offset is worked out.
constexpr std::size_t kHeaderSize = 24;

// The values are all different from each other where a mix-up could happen: two unequal
// priorities, three additional races in a fixed order, and model paths that name their slot. A
// reader that swaps two fields therefore fails ReadsEachNeededRecordKind.
ts::AddonFields SampleAddon() {
  ts::AddonFields addon;
  addon.formId = 0x01000A01;
  addon.editorId = "CuirassAA";
  addon.primaryRace = 0x00000019;
  addon.additionalRaces = {0x00013740, 0x01000D01, 0x0008883A};
  // The order is male third person, female third person, male first person, female first person.
  // The third is left empty and has to read back as an empty string without shifting the fourth
  // into its place.
  addon.models = {"Armor\\Iron\\M\\Cuirass.nif", "Armor\\Iron\\F\\Cuirass.nif", "", "Armor\\Iron\\1stF.nif"};
  // Read back as two pairs: bytes 0 and 1 are the priorities (10 and 12), bytes 2 and 3 the
  // pairedModel flags, where 0x02 has to come out as kWeightSliderEnabled.
  addon.dnam = {10, 12, 0x02, 0x00};
  return addon;
}

// One group of each kind the reader needs, between groups it does not need (one with nested
// groups and a compressed record, as cells are stored).
ModFileBytes SampleGroups(bool compressed) {
  // Both branches take the same subrecords, so the two forms of the sample differ in how the data
  // is stored and not in what it says. CompressedRecordsReadAsTheirPlainForm depends on that.
  const auto record = [compressed](std::string_view type, std::uint32_t formId, const ModFileBytes& subrecords) {
    return compressed ? ts::CompressedRecord(type, formId, subrecords) : ts::Record(type, formId, subrecords);
  };
  const auto subrecordsOf = [](const ModFileBytes& r) { return ModFileBytes(r.begin() + kHeaderSize, r.end()); };
  // Takes a finished plain record apart and builds it again in the chosen form: the type comes
  // from its first four bytes, the subrecords from what follows the header. The form ID is passed
  // a second time because it is not decoded from the header, so both mentions of it in a call must
  // agree.
  const auto kind = [&](const ModFileBytes& r, std::uint32_t formId) {
    return record(std::string_view(reinterpret_cast<const char*>(r.data()), 4), formId, subrecordsOf(r));
  };
  // Compressed whatever the parameter says. It lies three groups deep in CELL, so the needed scope
  // passes it by, while the every-group scope has to walk through it without damage and without
  // adding a record.
  const ModFileBytes cell = ts::CompressedRecord("CELL", 0x01000C01, ts::Subrecord("EDID", ts::TextPayload("Cell")));
  // The FLST group stands before ARMA and after ARMO, and unneeded groups come both first and in
  // the middle. A wrong step over one of those would put every later group out of place.
  return ts::Join({
      ts::Group("GMST", ts::Record("GMST", 0x01000F01, ts::Subrecord("EDID", ts::TextPayload("sSetting")))),
      ts::Group("KYWD", ts::Join({kind(ts::KeywordRecord(0x01000801, "KwFirst"), 0x01000801),
                                  kind(ts::KeywordRecord(0x00000802, "KwFromMaster"), 0x00000802)})),
      ts::Group("RACE", kind(ts::RaceRecord(0x01000D01, "RaceA", 0x1 | 0x4, {0x01000801, 0x00000802}), 0x01000D01)),
      ts::Group("CELL", ts::Group(0, 2, ts::Group(0, 3, ts::Join({cell, ts::Group(0x01000C01, 6, {})})))),
      ts::Group("ARMO", kind(ts::ArmorRecord(0x01000B01, "Cuirass", {0x01000A01, 0x00000A02}), 0x01000B01)),
      ts::Group("FLST", kind(ts::FormListRecord(0x01000E01, "List", {0x01000B01, 0, 0x00012E46}), 0x01000E01)),
      ts::Group("ARMA", kind(ts::ArmorAddonRecord(SampleAddon()), 0x01000A01)),
  });
}

// The single master makes 00 the leading byte of form IDs that belong to Skyrim.esm and 01 that of
// the file's own, which is why the sample records mix the two. The description holds the bytes E9
// and 80, which are not valid UTF-8 as they stand, to show whether the reader alters text.
ModFileBytes SampleModFile(bool compressed = false) {
  ts::HeaderFields header;
  header.flags = 0x1 | 0x80;
  header.author = "Me";
  header.description = "Caf\xE9 \x80 [##Group|a|b||||##]";
  header.masters = {"Skyrim.esm"};
  return ts::Join({ts::HeaderRecord(header), SampleGroups(compressed)});
}

// Tests that do not name a scope run with kNeededGroups; the file name only matters for the damage
// text.
ModFileContents Read(const ModFileBytes& bytes, ReadScope scope = ReadScope::kNeededGroups) {
  return ReadModFileBytes(bytes, "Sample.esp", scope);
}

TEST(ModFileReader, ReadsTheFileHeader) {
  const ModFileContents contents = Read(SampleModFile());
  // The message dereferences damage, which is fine because gtest evaluates it only when the
  // assertion fails, and it fails only when damage is set.
  ASSERT_FALSE(contents.damage) << DescribeProblem(*contents.damage);
  ASSERT_TRUE(contents.header);
  const ModFileHeader& header = *contents.header;
  EXPECT_TRUE(IsMasterFile(header));
  EXPECT_TRUE(IsLocalized(header));
  EXPECT_FLOAT_EQ(1.7f, header.version);
  EXPECT_EQ(0x800u, header.nextObjectId);
  EXPECT_EQ("Me", header.author);
  EXPECT_EQ("Caf\xE9 \x80 [##Group|a|b||||##]", header.description);  // the stored bytes
  // Conversion is a separate step for the caller: E9 becomes the two bytes C3 A9, and 80 becomes
  // the three bytes E2 82 AC. The ASCII part around them is unchanged.
  EXPECT_EQ("Caf\xC3\xA9 \xE2\x82\xAC [##Group|a|b||||##]", Windows1252ToUtf8(header.description));
  EXPECT_EQ(std::vector<std::string>{"Skyrim.esm"}, header.masters);

  // The opposite case: with default flags both queries must be false, a missing description reads
  // as empty text, and several masters keep their file order, on which the leading byte of form
  // IDs depends.
  ts::HeaderFields plain;
  plain.masters = {"A.esm", "B.esp"};
  const ModFileContents other = Read(ts::HeaderRecord(plain));
  ASSERT_TRUE(other.header);
  EXPECT_FALSE(IsMasterFile(*other.header));
  EXPECT_FALSE(IsLocalized(*other.header));
  EXPECT_EQ("", other.header->description);
  EXPECT_EQ((std::vector<std::string>{"A.esm", "B.esp"}), other.header->masters);
}

TEST(ModFileReader, ReadsEachNeededRecordKind) {
  const ModFileContents contents = Read(SampleModFile());
  ASSERT_FALSE(contents.damage) << DescribeProblem(*contents.damage);
  const ModFileRecords& r = contents.records;

  ASSERT_EQ(2u, r.keywords.size());
  EXPECT_EQ(0x01000801u, r.keywords[0].id.formId);
  EXPECT_EQ("KwFirst", r.keywords[0].id.editorId);
  // The leading 00 is kept as stored. The reader does not translate form IDs to any load order.
  EXPECT_EQ(0x00000802u, r.keywords[1].id.formId);

  ASSERT_EQ(1u, r.races.size());
  EXPECT_EQ("RaceA", r.races[0].id.editorId);
  EXPECT_EQ(0x5u, r.races[0].flags);
  EXPECT_EQ((FormIds{0x01000801, 0x00000802}), r.races[0].keywords);

  ASSERT_EQ(1u, r.armors.size());
  EXPECT_EQ("Cuirass", r.armors[0].id.editorId);
  EXPECT_EQ((FormIds{0x01000A01, 0x00000A02}), r.armors[0].addons);  // not its ground model or race

  ASSERT_EQ(1u, r.formLists.size());
  // The zero entry in the middle is kept, so entries stay at the positions they have in the file.
  EXPECT_EQ((FormIds{0x01000B01, 0, 0x00012E46}), r.formLists[0].entries);

  ASSERT_EQ(1u, r.armorAddons.size());
  const ArmorAddonRecord& addon = r.armorAddons[0];
  EXPECT_EQ(0x01000A01u, addon.id.formId);
  EXPECT_EQ("CuirassAA", addon.id.editorId);
  EXPECT_EQ(0x19u, addon.primaryRace);
  EXPECT_EQ((FormIds{0x00013740, 0x01000D01, 0x0008883A}), addon.additionalRaces);
  EXPECT_EQ("Armor\\Iron\\M\\Cuirass.nif", addon.models[kMaleThirdPerson]);
  EXPECT_EQ("Armor\\Iron\\F\\Cuirass.nif", addon.models[kFemaleThirdPerson]);
  EXPECT_EQ("", addon.models[kMaleFirstPerson]);
  EXPECT_EQ("Armor\\Iron\\1stF.nif", addon.models[kFemaleFirstPerson]);
  EXPECT_EQ((std::array<std::uint8_t, 2>{10, 12}), addon.priorities);
  EXPECT_EQ((std::array<std::uint8_t, 2>{kWeightSliderEnabled, 0}), addon.pairedModel);

  // Offsets point at each record's header.
  const ModFileBytes bytes = SampleModFile();
  // Taken from an early, the last and a middle group, so an offset that drifts while walking over
  // groups would show up in at least one of them.
  for (const RecordIdentity* id : {&r.keywords[1].id, &r.armorAddons[0].id, &r.formLists[0].id}) {
    // The form ID fills bytes 12 to 15 of the header, so offset + 16 below the file size keeps the
    // four reads that follow in range.
    ASSERT_LT(id->fileOffset + 16, bytes.size());
    const auto at = static_cast<std::size_t>(id->fileOffset) + 12;
    // Little-endian: the bytes 02 08 00 00 give 0x00000802. The last byte is widened to an
    // unsigned 32-bit value first, since as a plain int a value of 0x80 or more would be shifted
    // into the sign bit.
    EXPECT_EQ(id->formId, bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | std::uint32_t{bytes[at + 3]} << 24);
  }
}

TEST(ModFileReader, CompressedRecordsReadAsTheirPlainForm) {
  const ModFileContents plain = Read(SampleModFile(false));
  const ModFileContents compressed = Read(SampleModFile(true));
  ASSERT_FALSE(compressed.damage) << DescribeProblem(*compressed.damage);
  ModFileRecords expected = plain.records;
  // Two fields must differ between the files: the flags, which gain the compression bit
  // 0x00040000, and the offset, as the records before it have other sizes. Both are copied over
  // after the flag is checked, so that the final comparison covers everything else.
  const auto fix = [&](RecordIdentity& id, const RecordIdentity& actual) {
    EXPECT_EQ(0x00040000u, actual.recordFlags);
    id.recordFlags = actual.recordFlags;
    id.fileOffset = actual.fileOffset;
  };
  for (std::size_t i = 0; i < expected.keywords.size(); ++i)
    fix(expected.keywords[i].id, compressed.records.keywords[i].id);
  fix(expected.races[0].id, compressed.records.races[0].id);
  fix(expected.armors[0].id, compressed.records.armors[0].id);
  fix(expected.formLists[0].id, compressed.records.formLists[0].id);
  fix(expected.armorAddons[0].id, compressed.records.armorAddons[0].id);
  // Compares whole record sets, so a record kind or field added to ModFileRecords is covered here
  // too, but a new kind in the sample also needs its own fix call above.
  EXPECT_EQ(expected, compressed.records);
}

TEST(ModFileReader, OversizeSubrecordsTakeTheirSizeFromXxxx) {
  ts::AddonFields addon = SampleAddon();
  // 70000 does not fit the 16-bit size field of a subrecord, whose limit is 65535, so the real
  // size has to travel in an XXXX subrecord in front of it.
  addon.models[kMaleFirstPerson] = std::string(70000, 'm');
  addon.editorId = std::string(65535, 'e');  // the largest size a u16 holds, written without XXXX
  ts::HeaderFields header;
  // The file header goes through the same size rule, so it gets an oversize subrecord of its own.
  header.description = std::string(100000, 'd');
  // The compressed round applies the XXXX rule to inflated data, where the subrecords are no
  // longer read from the file's own bytes.
  for (bool compressed : {false, true}) {
    const ModFileBytes subrecords = ts::ArmorAddonSubrecords(addon);
    const ModFileBytes bytes = ts::Join(
        {ts::HeaderRecord(header), ts::Group("ARMA", compressed ? ts::CompressedRecord("ARMA", 0x800, subrecords)
                                                                : ts::Record("ARMA", 0x800, subrecords))});
    const ModFileContents contents = Read(bytes);
    ASSERT_FALSE(contents.damage) << DescribeProblem(*contents.damage);
    EXPECT_EQ(header.description, contents.header->description);
    ASSERT_EQ(1u, contents.records.armorAddons.size());
    const ArmorAddonRecord& read = contents.records.armorAddons[0];
    EXPECT_EQ(addon.models, read.models);
    EXPECT_EQ(addon.editorId, read.id.editorId);
    EXPECT_EQ(addon.additionalRaces, read.additionalRaces);  // the subrecords after it are in step
  }
}

TEST(ModFileReader, RaceDataOfTheLaterFormAndKeywordsWithoutCount) {
  // The flags are a 32-bit value at byte 32, which is also why DATA needs at least 36 bytes (see
  // the "race DATA too short" case). Setting byte 32 to 1 gives the value 1, and the longer
  // 164-byte form has to be accepted as well.
  ModFileBytes data(164, 0);
  data[32] = 0x01;
  const ModFileBytes race = ts::Record(
      "RACE", 0x800,
      ts::Join({ts::Subrecord("KWDA", ts::Join({ts::U32Payload(7), ts::U32Payload(8)})), ts::Subrecord("DATA", data)}));
  // There is no KSIZ in this race, so the keyword count comes from the size of KWDA alone: 8 bytes
  // make 2 keywords. When KSIZ is present the two must agree.
  const ModFileContents contents = Read(ts::Join({ts::HeaderRecord({}), ts::Group("RACE", race)}));
  ASSERT_FALSE(contents.damage) << DescribeProblem(*contents.damage);
  ASSERT_EQ(1u, contents.records.races.size());
  EXPECT_EQ(kPlayableRaceFlag, contents.records.races[0].flags);
  EXPECT_EQ((FormIds{7, 8}), contents.records.races[0].keywords);
}

// Records are taken at top level and directly in the top-level groups of their type, in both
// scopes. Other groups are passed over by their size unless every group is read, so what they
// hold (bytes that are no records at all) is only found then.
TEST(ModFileReader, ScopesDifferOnlyInWhatTheyLookAt) {
  const ModFileContents needed = Read(SampleModFile(), ReadScope::kNeededGroups);
  const ModFileContents every = Read(SampleModFile(), ReadScope::kEveryGroup);
  ASSERT_FALSE(every.damage);
  // The sample's CELL and GMST groups are walked in one scope and skipped in the other, and
  // neither may leave a trace in the records.
  EXPECT_EQ(needed.records, every.records);
  EXPECT_EQ(needed.header, every.header);

  // Five keywords are placed and two count: 0x801 at top level and 0x804 directly in a top-level
  // KYWD group. 0x802 and 0x805 sit in nested groups, and 0x803 is in a group labelled KYWD whose
  // type is 7, not 0, so the label is no record type there. The passed group comes straight after
  // the header, which fixes its offset for the check below.
  const auto file = [](const ModFileBytes& unneeded) {
    return ts::Join({ts::HeaderRecord({}), unneeded, ts::KeywordRecord(0x801, "Loose"),
                     ts::Group("WRLD", ts::Group(1, 1, ts::KeywordRecord(0x802, "Nested"))),
                     ts::Group(0x4457594B /* KYWD */, 7, ts::KeywordRecord(0x803, "NotTopLevelType")),
                     ts::Group("KYWD", ts::Join({ts::KeywordRecord(0x804, "InGroup"),
                                                 ts::Group(1, 1, ts::KeywordRecord(0x805, "NestedInKYWD"))}))});
  };
  for (ReadScope scope : {ReadScope::kNeededGroups, ReadScope::kEveryGroup}) {
    // An empty group consists of its 24-byte header alone and is valid in both scopes.
    const ModFileContents contents = Read(file(ts::Group("STAT", {})), scope);
    ASSERT_FALSE(contents.damage) << DescribeProblem(*contents.damage);
    ASSERT_EQ(2u, contents.records.keywords.size());
    EXPECT_EQ("Loose", contents.records.keywords[0].id.editorId);
    EXPECT_EQ("InGroup", contents.records.keywords[1].id.editorId);
  }

  // The group's own size is right, 24 + 100 bytes, so skipping it by size lands on the next
  // record. Only reading its contents as a record, with a data size of 0xEEEEEEEE, runs past the
  // group.
  const ModFileBytes garbage = file(ts::Group("STAT", ModFileBytes(100, 0xEE)));
  EXPECT_EQ(2u, Read(garbage, ReadScope::kNeededGroups).records.keywords.size());
  const ModFileContents walking = Read(garbage, ReadScope::kEveryGroup);
  ASSERT_TRUE(walking.damage);
  EXPECT_EQ(ts::HeaderRecord({}).size() + kHeaderSize, walking.damage->offset);  // the STAT group's first "record"
  EXPECT_TRUE(walking.records.keywords.empty());
}

// One broken file with the outcome it must give; DamagedFile checks it in both scopes, and
// ReadsWhatTheSpanReaderReads writes the same bytes to disk.
struct Damaged {
  std::string what;
  ModFileBytes bytes;
  // Counted from the start of the file, also for errors inside compressed data, where it is the
  // offset of the record that holds the data.
  std::uint64_t offset;
  std::string message;  // a part of the message
  // False where the damage lies in the TES4 record itself, so that no header can be returned.
  // Damage further on leaves the header readable.
  bool headerKept = true;
};

// The pieces of a small valid file, to be damaged one way at a time.
struct Pieces {
  // Offsets in DamagedFiles are computed from this header's layout, so a change to its subrecords
  // also moves the MAST position worked out there.
  ModFileBytes header = ts::HeaderRecord({.masters = {"Skyrim.esm"}});
  ModFileBytes keyword = ts::KeywordRecord(0x01000801, "Kw");
  ModFileBytes addonSubrecords = ts::ArmorAddonSubrecords(SampleAddon());

  ModFileBytes With(const ModFileBytes& groups) const { return ts::Join({header, groups}); }
  // The file with one ARMA record of these subrecords; the record's data begins at AddonData().
  ModFileBytes WithAddon(const ModFileBytes& subrecords) const {
    return With(ts::Group("ARMA", ts::Record("ARMA", 0x01000A01, subrecords)));
  }
  // The ARMA group directly follows the file header, so its first record starts one group header
  // later.
  std::size_t AddonRecord() const { return header.size() + kHeaderSize; }
  std::size_t AddonData() const { return AddonRecord() + kHeaderSize; }
  // Sets the compression flag but stores the data as given, without deflating it. The caller
  // supplies the size field and the stream, which is how a wrong size or a broken stream gets into
  // the file.
  ModFileBytes WithCompressedAddon(const ModFileBytes& data) const {
    return With(ts::Group("ARMA", ts::Record("ARMA", 0x01000A01, data, 0x00040000)));
  }
};

// Works on its own copy, so the file passed in can serve for further cases.
ModFileBytes Cut(ModFileBytes bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

// The result begins with the 4-byte declared size, so patching at position 0 changes what the
// record claims while the zlib stream after it stays intact. The form ID 1 goes away with the
// header.
ModFileBytes Deflated(const ModFileBytes& subrecords) {
  const ModFileBytes record = ts::CompressedRecord("ARMA", 1, subrecords);
  return ModFileBytes(record.begin() + kHeaderSize, record.end());  // size field and stream
}

// Each case starts from a valid file and breaks one thing, so the expected offset and message
// belong to that fault alone. Sizes in the messages are computed from the pieces where the pieces
// determine them. A new case must put its damage in a group the reader needs, or kNeededGroups
// would skip over it and find nothing.
std::vector<Damaged> DamagedFiles() {
  const Pieces p;
  const ModFileBytes good = p.With(ts::Group("KYWD", p.keyword));
  const std::size_t group = p.header.size();
  // Overwrites four bytes in a copy. For both groups and records the size field is at byte 4 of
  // the header, hence the "+ 4" in the calls. A group's size includes its 24-byte header, a
  // record's covers only its data.
  const auto patched = [](ModFileBytes bytes, std::size_t at, std::uint32_t value) {
    ts::PutU32(bytes, at, value);
    return bytes;
  };
  const auto subrecord = [](std::string_view type, std::size_t size) {
    return ts::Subrecord(type, ModFileBytes(size, 0));
  };
  const ModFileBytes deflated = Deflated(p.addonSubrecords);
  // The header's subrecords: HEDR (18 bytes with its header), CNAM (7), then MAST.
  const std::size_t master = kHeaderSize + 18 + 7;
  // A subrecord's size is only 16 bits wide and follows its 4-byte type, so PutU32 would overwrite
  // the first two bytes of the data as well.
  const auto sizedAt = [](ModFileBytes bytes, std::size_t at, std::uint16_t size) {
    bytes[at] = static_cast<std::uint8_t>(size);
    bytes[at + 1] = static_cast<std::uint8_t>(size >> 8);
    return bytes;
  };
  // Offsets follow the thing that is wrong: a bad size points at the group, record or subrecord
  // header that states it, leftover bytes at their first byte. Inflated data has no place in the
  // file, so those cases give the record's offset and name the byte in the message. Where a
  // subrecord comes first, its 6 + 4 bytes are added: XXXX with 0x10000 puts the faulty EDID at
  // AddonData() + 10, and KSIZ of 3, wanting 12 bytes, puts the 8-byte KWDA at + 10.
  std::vector<Damaged> cases = {
      {"empty", {}, 0, "not a mod file: 0 bytes", false},
      {"shorter than a header", Cut(good, 23), 0, "not a mod file: 23 bytes", false},
      {"not a plugin", ts::Group("KYWD", p.keyword), 0, "it starts with 'GRUP', not 'TES4'", false},
      {"file header past the end", Cut(good, p.header.size() - 1), 0,
       "TES4 record 00000000 with " + std::to_string(p.header.size() - kHeaderSize) +
           " bytes of data runs past the end of the file (" + std::to_string(p.header.size() - kHeaderSize - 1) +
           " bytes left after its header)",
       false},
      {"file header without HEDR", ts::Record("TES4", 0, ts::Subrecord("CNAM", ts::TextPayload("x"))), kHeaderSize,
       "the file header has no HEDR", false},
      {"short HEDR", ts::Record("TES4", 0, subrecord("HEDR", 8)), kHeaderSize, "HEDR of 8 bytes, expected 12", false},
      {"subrecord past its record", sizedAt(good, master + 4, 255), master,
       "TES4 record 00000000: MAST subrecord of 255 bytes runs past the " +
           std::to_string(p.header.size() - master - 6) + " bytes left in the record",
       false},
      {"a few bytes after the last group", ts::Join({good, ModFileBytes(5, 0)}), good.size(),
       "only 5 bytes left at the end of the file"},
      {"group smaller than its header", patched(good, group + 4, 23), group,
       "group 'KYWD' gives its size as 23, less than its own 24-byte header"},
      {"group past the end of the file", patched(good, group + 4, static_cast<std::uint32_t>(good.size())), group,
       "group 'KYWD' of " + std::to_string(good.size()) + " bytes runs past the end of the file"},
      {"group size near 4 GiB", patched(good, group + 4, 0xFFFFFFFF), group, "of 4294967295 bytes runs past"},
      {"record past the end of its group", patched(good, group + kHeaderSize + 4, 0xFFFFFFF0), group + kHeaderSize,
       "KYWD record 01000801 with 4294967280 bytes of data runs past the end of its group"},
      {"nested group past its group",
       p.With(ts::Group("KYWD", ts::Join({p.keyword, patched(ts::Group(1, 1, {}), 4, 25)}))),
       group + kHeaderSize + p.keyword.size(),
       "group '\\x01\\x00\\x00\\x00' of 25 bytes runs past the end of its group"},
      {"group ends inside a record header", p.With(ts::Group("KYWD", ts::Join({p.keyword, ModFileBytes(10, 0)}))),
       group + kHeaderSize + p.keyword.size(), "only 10 bytes left at the end of its group"},
      {"subrecord header cut off", p.WithAddon(ts::Join({p.addonSubrecords, ModFileBytes(5, 0)})),
       p.AddonData() + p.addonSubrecords.size(), "ARMA record 01000A01: subrecord header cut off: 5 bytes left"},
      {"XXXX of 2 bytes", p.WithAddon(ts::Join({ts::Subrecord("XXXX", ts::Payload({1, 2})), p.addonSubrecords})),
       p.AddonData(), "XXXX subrecord of 2 bytes, expected 4"},
      {"XXXX at the end", p.WithAddon(ts::Join({p.addonSubrecords, ts::Subrecord("XXXX", ts::U32Payload(4))})),
       p.AddonData() + p.addonSubrecords.size(), "XXXX subrecord at the end of the record"},
      {"XXXX size past the record",
       p.WithAddon(ts::Join({ts::Subrecord("XXXX", ts::U32Payload(0x10000)), ts::Subrecord("EDID", {})})),
       p.AddonData() + 10, "EDID subrecord of 65536 bytes runs past the 0 bytes left"},
      {"compressed data without size", p.WithCompressedAddon(ts::Payload({1, 0})), p.AddonRecord(),
       "compressed ARMA record 01000A01: compressed data of 2 bytes has no size field"},
      {"declared size above the cap", p.WithCompressedAddon(patched(deflated, 0, kMaxInflatedRecordSize + 1)),
       p.AddonRecord(), "declared decompressed size 16777217 is above the reader's limit of 16777216"},
      {"damaged stream", p.WithCompressedAddon(ts::Join({ts::U32Payload(50), ModFileBytes(20, 0xAB)})), p.AddonRecord(),
       "damaged zlib stream ("},
      {"stream longer than declared by one byte",
       p.WithCompressedAddon(patched(deflated, 0, static_cast<std::uint32_t>(p.addonSubrecords.size() - 1))),
       p.AddonRecord(), "stream inflates past its declared " + std::to_string(p.addonSubrecords.size() - 1) + " bytes"},
      {"stream far longer than declared", p.WithCompressedAddon(patched(deflated, 0, 10)), p.AddonRecord(),
       "stream inflates past its declared 10 bytes"},
      {"stream shorter than declared",
       p.WithCompressedAddon(patched(deflated, 0, static_cast<std::uint32_t>(p.addonSubrecords.size() + 1))),
       p.AddonRecord(),
       "stream inflates to " + std::to_string(p.addonSubrecords.size()) + " bytes, declared " +
           std::to_string(p.addonSubrecords.size() + 1)},
      {"stream cut off", p.WithCompressedAddon(Cut(deflated, deflated.size() - 6)), p.AddonRecord(),
       "zlib stream cut off after"},
      {"inflated data damaged", p.WithCompressedAddon(Deflated(ts::Join({p.addonSubrecords, ModFileBytes(3, 0)}))),
       p.AddonRecord(),
       "ARMA record 01000A01, byte " + std::to_string(p.addonSubrecords.size()) +
           " of its decompressed data: subrecord header cut off: 3 bytes left"},
      {"short DNAM", p.WithAddon(subrecord("DNAM", 3)), p.AddonData(), "DNAM of 3 bytes, expected at least 4"},
      {"short RNAM", p.WithAddon(subrecord("RNAM", 2)), p.AddonData(), "RNAM of 2 bytes, expected 4 (a form ID)"},
      {"long MODL race", p.WithAddon(subrecord("MODL", 5)), p.AddonData(), "MODL of 5 bytes, expected 4 (a form ID)"},
      {"armor MODL of a path",
       p.With(ts::Group("ARMO", ts::Record("ARMO", 0x800, ts::Subrecord("MODL", ts::TextPayload("a.nif"))))),
       group + 2 * kHeaderSize, "ARMO record 00000800: MODL of 6 bytes, expected 4 (a form ID)"},
      {"list entry of 5 bytes", p.With(ts::Group("FLST", ts::Record("FLST", 0x800, subrecord("LNAM", 5)))),
       group + 2 * kHeaderSize, "FLST record 00000800: LNAM of 5 bytes"},
      {"race DATA too short", p.With(ts::Group("RACE", ts::Record("RACE", 0x800, subrecord("DATA", 35)))),
       group + 2 * kHeaderSize, "RACE record 00000800: DATA of 35 bytes, expected at least 36"},
      {"KWDA not matching KSIZ",
       p.With(ts::Group(
           "RACE",
           ts::Record("RACE", 0x800, ts::Join({ts::Subrecord("KSIZ", ts::U32Payload(3)), subrecord("KWDA", 8)})))),
       group + 2 * kHeaderSize + 10, "KWDA of 8 bytes, expected 3 keywords of 4 bytes"},
      {"KWDA of a partial form ID", p.With(ts::Group("RACE", ts::Record("RACE", 0x800, subrecord("KWDA", 6)))),
       group + 2 * kHeaderSize, "KWDA of 6 bytes"},
      {"KSIZ of 2 bytes", p.With(ts::Group("RACE", ts::Record("RACE", 0x800, subrecord("KSIZ", 2)))),
       group + 2 * kHeaderSize, "KSIZ of 2 bytes, expected 4 (a count)"},
  };
  return cases;
}

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of Damaged.
// Without it a failing case would be printed as raw bytes instead of its description.
void PrintTo(const Damaged& c, std::ostream* out) { *out << c.what; }

class DamagedFile : public ::testing::TestWithParam<Damaged> {};

// Holds for both scopes alike, as the damage is in the framing of the file or in groups that both
// of them read.
TEST_P(DamagedFile, GivesItsOffsetAndReasonAndNoRecords) {
  const Damaged& c = GetParam();
  for (ReadScope scope : {ReadScope::kNeededGroups, ReadScope::kEveryGroup}) {
    const ModFileContents contents = ReadModFileBytes(c.bytes, "Broken.esp", scope);
    // Has to stop the test here, because the next checks dereference damage.
    ASSERT_TRUE(contents.damage) << c.what;
    EXPECT_EQ("Broken.esp", contents.damage->file) << c.what;
    EXPECT_EQ(c.offset, contents.damage->offset) << c.what << ": " << contents.damage->what;
    EXPECT_NE(std::string::npos, contents.damage->what.find(c.message)) << c.what << ": " << contents.damage->what;
    // Damage discards everything, including records read in full before it: in "group ends inside
    // a record header" a complete keyword precedes the fault and must still not be returned.
    EXPECT_EQ(ModFileRecords{}, contents.records) << c.what;
    EXPECT_EQ(c.headerKept, contents.header.has_value()) << c.what;
  }
}
INSTANTIATE_TEST_SUITE_P(ModFileReader, DamagedFile, ::testing::ValuesIn(DamagedFiles()),
                         [](const ::testing::TestParamInfo<Damaged>& tested) {
                           // gtest accepts only letters, digits and underscores in a test name and
                           // needs the names to be unique, so the descriptions go through CaseName
                           // and two cases must not share one.
                           return ts::CaseName(tested.param.what);
                         });

TEST(ModFileReader, ProblemsDescribeFileOffsetAndReason) {
  // 0x1234 is 4660, so the same offset appears in decimal and in hexadecimal.
  EXPECT_EQ("Broken.esp, offset 4660 (0x1234): what was wrong",
            DescribeProblem({"Broken.esp", 0x1234, "what was wrong"}));
}

TEST(Windows1252, EveryByteBecomesOneCodePoint) {
  EXPECT_EQ("plain ASCII ~", Windows1252ToUtf8("plain ASCII ~"));
  EXPECT_EQ("\xE2\x82\xAC\xC6\x92\xC5\xA0", Windows1252ToUtf8("\x80\x83\x8A"));  // euro, f hook, S caron
  EXPECT_EQ("\xE2\x80\x9C\xE2\x80\x9D\xE2\x84\xA2\xC5\xB8", Windows1252ToUtf8("\x93\x94\x99\x9F"));
  // These five bytes have no character in Windows-1252. They map to the code point of the same
  // number, 81 to U+0081, written C2 81, so no byte is dropped or replaced.
  EXPECT_EQ("\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D", Windows1252ToUtf8("\x81\x8D\x8F\x90\x9D"));  // undefined
  EXPECT_EQ("\xC2\xA0\xC3\xA9\xC3\xBF", Windows1252ToUtf8("\xA0\xE9\xFF"));                          // Latin-1
  // The length is passed explicitly on both sides, since a plain literal would end at the zero
  // byte and compare only "a".
  EXPECT_EQ(std::string("a\0b", 3), Windows1252ToUtf8(std::string_view("a\0b", 3)));
}

// The file reader reads by pieces and seeks; it must see exactly what the span reader sees.
class ModFileTest : public ::testing::Test {
 protected:
  std::filesystem::path Write(const ModFileBytes& bytes) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the path is handed to a reader. Opening it truncates the file, which lets one test write
    // many files in turn to the same path.
    std::ofstream(path_, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path_;
  }
  // Removing a path that does not exist returns false and does not throw, so a test that never
  // calls Write passes through here too.
  void TearDown() override { std::filesystem::remove(path_); }
  // The test's name is part of the path, so tests of this fixture running at the same time do not
  // share a file. It is available here because gtest sets the current test before it constructs
  // the fixture.
  std::filesystem::path path_ = std::filesystem::temp_directory_path() /
                                ("rmf_mod_file_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".esp");
};

// Leaves out fileName and the file named in the damage; the caller checks fileName itself.
void ExpectSameContents(const ModFileContents& expected, const ModFileContents& actual, const std::string& what) {
  EXPECT_EQ(expected.header, actual.header) << what;
  EXPECT_EQ(expected.records, actual.records) << what;
  // A failed ASSERT leaves only this function, not the test, so the remaining files are still
  // compared. It also guarantees that both sides have damage before either is dereferenced.
  ASSERT_EQ(expected.damage.has_value(), actual.damage.has_value()) << what;
  if (expected.damage) {
    EXPECT_EQ(expected.damage->offset, actual.damage->offset) << what;
    EXPECT_EQ(expected.damage->what, actual.damage->what) << what;
  }
}

TEST_F(ModFileTest, ReadsWhatTheSpanReaderReads) {
  std::vector<std::pair<std::string, ModFileBytes>> files = {{"sample", SampleModFile()},
                                                             {"compressed", SampleModFile(true)}};
  // The loop takes a mutable reference so that the bytes can be moved out of the temporary list,
  // which lives until the loop ends.
  for (Damaged& c : DamagedFiles()) files.emplace_back(c.what, std::move(c.bytes));
  for (const auto& [what, bytes] : files) {
    for (ReadScope scope : {ReadScope::kNeededGroups, ReadScope::kEveryGroup}) {
      // The expected result comes from the span reader, so this test shows that the two agree;
      // what is correct is settled by the tests above.
      const ModFileContents fromFile = ReadModFile(Write(bytes), scope);
      EXPECT_EQ(path_.filename().string(), fromFile.fileName);
      ExpectSameContents(ReadModFileBytes(bytes, fromFile.fileName, scope), fromFile, what);
    }
  }
}

TEST_F(ModFileTest, AFileThatCannotBeOpenedIsReported) {
  // Nothing has been written in this test, so the path names no file.
  const ModFileContents missing = ReadModFile(path_);
  ASSERT_TRUE(missing.damage);
  EXPECT_EQ("cannot open the file", missing.damage->what);
  EXPECT_FALSE(missing.header);
  // On some platforms a folder can be opened and fails only at the first read, so the check asks
  // for damage of some kind and not for a particular message.
  const ModFileContents folder = ReadModFile(std::filesystem::temp_directory_path());
  ASSERT_TRUE(folder.damage);
}

}  // namespace
}  // namespace rmf::mod_files
