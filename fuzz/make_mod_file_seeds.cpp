// Writes a few mod files made by the test writer into a directory, as seeds for the mod-file
// reader's fuzz target (the real plugins are used in place beside them).
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "testsupport/mod_file_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output directory>\n", argv[0]);
    return 2;
  }
  namespace ts = rmf::testsupport;
  const std::filesystem::path out = argv[1];
  std::filesystem::create_directories(out);
  // The stream is a temporary, so each file is flushed and closed when the statement ends; a seed
  // of the same name is overwritten.
  const auto write = [&](const char* name, const ts::ModFileBytes& bytes) {
    std::ofstream(out / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  };

  ts::AddonFields addon;
  addon.formId = 0x01000A00;
  addon.editorId = "HelmAA";
  addon.primaryRace = 0x19;
  // The top byte of a form ID indexes the master list, and the file itself comes after its
  // masters. With the one master in the header below, 01 means this file (the race record written
  // below) and 00 the master.
  addon.additionalRaces = {0x01000D00, 0x00013740};
  addon.models = {"a\\m.nif", "a\\f.nif", "a\\1m.nif", "a\\1f.nif"};
  addon.dnam = {1, 2, 2, 0};
  const ts::ModFileBytes records = ts::Join({
      ts::Group("KYWD", ts::KeywordRecord(0x01000800, "Kw")),
      ts::Group("RACE", ts::RaceRecord(0x01000D00, "Race", 1, {0x01000800})),
      ts::Group("FLST", ts::FormListRecord(0x01000E00, "List", {0x01000D00, 0x00000019})),
      ts::Group("ARMO", ts::ArmorRecord(0x01000B00, "Helm", {0x01000A00})),
      ts::Group("ARMA", ts::ArmorAddonRecord(addon)),
  });
  const ts::ModFileBytes header =
      ts::HeaderRecord({.author = "Seed", .description = "\x80 [##G|a|b||||##]", .masters = {"Skyrim.esm"}});
  write("records.esp", ts::Join({header, records}));
  // The same addon fields as in records.esp, this time compressed, plus an empty compressed record
  // two groups below its top-level group.
  write("compressed.esp",
        ts::Join({header, ts::Group("ARMA", ts::CompressedRecord("ARMA", 0x01000A00, ts::ArmorAddonSubrecords(addon))),
                  ts::Group("CELL", ts::Group(0, 2, ts::Group(0, 3, ts::CompressedRecord("CELL", 0x01000C00, {}))))}));
  // 70,000 characters are more than the 65,535 a 16-bit subrecord size can express. The change
  // comes after the other seeds are built, so they keep the short path.
  addon.models[0] = std::string(70000, 'm');
  write("oversize.esm", ts::Join({ts::HeaderRecord({.flags = 1}), ts::Group("ARMA", ts::ArmorAddonRecord(addon))}));
  // The file ends right after its header, with no group at all.
  write("header-only.esp", ts::HeaderRecord({}));
  return 0;
}
