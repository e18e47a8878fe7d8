/*
 * Generates a large synthetic master file on disk and reports where the groups of the needed kinds
 * lie in it. WriteLargeMaster creates the file only if the path is free, then surveys whatever is
 * there, so the facts describe the file on disk and not the requested shape. The writer goes
 * through a file stream front to back, with nested callbacks producing the contents of nested
 * groups. The survey then hops over the finished file from one top-level header to the next.
 */
#include "bench/large_master.h"

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "mod_files/mod_file_format.h"
#include "mod_files/record_parsers.h"
#include "testsupport/mod_file_writer.h"

namespace rmf::bench {
namespace {

namespace ts = testsupport;
using ts::ModFileBytes;

// Form IDs of the file itself (it has no masters): a kind and a running number.
std::uint32_t Id(std::uint32_t kind, std::size_t i) { return kind << 20 | static_cast<std::uint32_t>(i); }

// Bytes that compress about as badly as the game's height maps do.
ModFileBytes Noise(std::size_t size, std::uint32_t seed) {
  ModFileBytes out(size);
  // An odd multiplier spreads neighbouring seeds apart, and the + 1 keeps seed 0 from starting at
  // zero, a state the shifts below would never leave.
  std::uint32_t x = seed * 2654435761u + 1;
  for (std::uint8_t& b : out) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    // Six random bits in each byte: the data can shrink by about a quarter, but hardly further.
    b = static_cast<std::uint8_t>(x & 0x3F);
  }
  return out;
}

// Streams the file: each group's header is written first and its size filled in once its
// contents are written, so memory holds one record at a time.
struct MasterWriter {
  std::ofstream out;

  void Put(const ModFileBytes& bytes) {
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // Returns the group's size with its own header included, the same number it stores. Nested calls
  // work because an inner group is patched and the position put back at its end before the outer
  // one measures its own end.
  std::uint64_t Group(std::uint32_t label, std::int32_t type, const std::function<void()>& contents) {
    const std::streamoff start = out.tellp();
    Put(ts::Group(label, type, {}));
    contents();
    const std::streamoff end = out.tellp();
    ModFileBytes size;
    ts::Append(size, ts::U32Payload(static_cast<std::uint32_t>(end - start)));
    // The size field follows the four-byte tag at the start of the header.
    out.seekp(start + 4);
    Put(size);
    // Back to the end, or the next record would overwrite this group's contents.
    out.seekp(end);
    return static_cast<std::uint64_t>(end - start);
  }
};

constexpr std::uint32_t Label(const char (&text)[5]) { return mod_files::MakeTag(text); }

void WriteFile(const std::filesystem::path& path, const LargeMasterShape& shape) {
  MasterWriter w{std::ofstream(path, std::ios::binary)};
  ts::HeaderFields header;
  header.flags = 1;  // master
  header.description = "A large generated master";
  w.Put(ts::HeaderRecord(header));
  // Each kind has its own range of 2^20 numbers in Id, so records can refer to ones not written
  // yet: race 4 is Id(3, 4) = 0x300004. A count above 1,048,576 would make IDs clash.
  w.Group(Label("STAT"), 0, [&] {
    for (std::size_t i = 0; i < shape.statics; ++i)
      w.Put(ts::Record("STAT", Id(1, i),
                       ts::Join({ts::Subrecord("EDID", ts::TextPayload("Static" + std::to_string(i))),
                                 ts::Subrecord("OBND", ModFileBytes(12, 0)),
                                 ts::Subrecord("MODL", ts::TextPayload("architecture\\town\\house" +
                                                                       std::to_string(i % 977) + ".nif")),
                                 ts::Subrecord("MODT", Noise(100, static_cast<std::uint32_t>(i)))})));
  });
  w.Group(Label("KYWD"), 0, [&] {
    for (std::size_t i = 0; i < shape.keywords; ++i) w.Put(ts::KeywordRecord(Id(2, i), "Keyword" + std::to_string(i)));
  });
  w.Group(Label("RACE"), 0, [&] {
    for (std::size_t i = 0; i < shape.races; ++i)
      w.Put(ts::RaceRecord(Id(3, i), "Race" + std::to_string(i), 1, {Id(2, i), Id(2, i + 1)}));
  });
  w.Group(Label("NPC_"), 0, [&] {
    for (std::size_t i = 0; i < shape.actors; ++i)
      w.Put(ts::Record("NPC_", Id(4, i),
                       ts::Join({ts::Subrecord("EDID", ts::TextPayload("Actor" + std::to_string(i))),
                                 ts::Subrecord("DATA", Noise(2000, static_cast<std::uint32_t>(i)))})));
  });
  w.Group(Label("ARMO"), 0, [&] {
    // Armor i names addons i and i + 1, so the shape needs more addons than armors for every
    // reference to resolve.
    for (std::size_t i = 0; i < shape.armors; ++i)
      w.Put(ts::ArmorRecord(Id(5, i), "Armor" + std::to_string(i), {Id(6, i), Id(6, i + 1)}));
  });
  w.Group(Label("ARMA"), 0, [&] {
    for (std::size_t i = 0; i < shape.armorAddons; ++i) {
      ts::AddonFields addon;
      addon.formId = Id(6, i);
      addon.editorId = "ArmorAddon" + std::to_string(i);
      addon.primaryRace = Id(3, 0);
      // Together with the primary race, this expects at least five races in the shape.
      addon.additionalRaces = {Id(3, 1), Id(3, 2), Id(3, 3), Id(3, 4)};
      // Four addons share a set folder: addon 7 gets armor\set1\piece3.
      const std::string set = "armor\\set" + std::to_string(i / 4) + "\\piece" + std::to_string(i % 4);
      addon.models = {set + "_m_1.nif", set + "_f_1.nif", set + "_1stm.nif", set + "_1stf.nif"};
      addon.dnam = {0, 0, 2, 2};
      w.Put(ts::ArmorAddonRecord(addon));
    }
  });
  w.Group(Label("FLST"), 0, [&] {
    for (std::size_t i = 0; i < shape.formLists; ++i) {
      std::vector<std::uint32_t> entries;
      // Lists take consecutive runs of 50 armors and wrap around: with 10,000 armors, list 199
      // ends at armor 9,999 and list 200 starts again at 0. Needs at least one armor.
      for (std::size_t k = 0; k < 50; ++k) entries.push_back(Id(5, (i * 50 + k) % shape.armors));
      w.Put(ts::FormListRecord(Id(7, i), "List" + std::to_string(i), entries));
    }
  });
  // A worldspace: blocks of sub-blocks of cells, each cell followed by its children group
  // holding a compressed landscape record.
  w.Group(Label("WRLD"), 0, [&] {
    const std::uint32_t world = Id(10, 0);
    w.Put(ts::Record("WRLD", world, ts::Subrecord("EDID", ts::TextPayload("World"))));
    w.Group(world, 1, [&] {
      // `cell` runs on across all blocks, advanced only by the innermost loop. A full block holds
      // 4 * 64 = 256 cells, so 60,000 make 235 blocks, the last with 96 cells in two sub-blocks.
      for (std::size_t block = 0, cell = 0; cell < shape.landscapes; ++block) {
        w.Group(static_cast<std::uint32_t>(block), 4, [&] {
          for (std::size_t sub = 0; sub < 4 && cell < shape.landscapes; ++sub) {
            w.Group(static_cast<std::uint32_t>(sub), 5, [&] {
              for (std::size_t k = 0; k < 64 && cell < shape.landscapes; ++k, ++cell) {
                const std::uint32_t id = Id(8, cell);
                w.Put(ts::CompressedRecord("CELL", id, ts::Subrecord("DATA", ts::Payload({2, 0}))));
                // Both children groups carry the cell's form ID as their label, which ties them to
                // the record just before.
                w.Group(id, 6, [&] {
                  w.Group(id, 9, [&] {
                    w.Put(ts::CompressedRecord("LAND", Id(9, cell), ts::Subrecord("VHGT", Noise(4000, id))));
                  });
                });
              }
            });
          }
        });
      }
    });
  });
}

// The file's size and the bytes of its top-level groups of needed kinds, from the group headers.
LargeMasterFacts Survey(const std::filesystem::path& path) {
  LargeMasterFacts facts;
  std::ifstream in(path, std::ios::binary);
  facts.fileSize = std::filesystem::file_size(path);
  std::vector<std::uint8_t> header(mod_files::kEntryHeaderSize);
  for (std::uint64_t at = 0; at < facts.fileSize;) {
    in.seekg(static_cast<std::streamoff>(at));
    if (!in.read(reinterpret_cast<char*>(header.data()), static_cast<std::streamsize>(header.size()))) break;
    const mod_files::RecordHeader record = mod_files::LoadRecordHeader(header, 0);
    if (record.type != mod_files::kGroupTag) {
      // A record's size leaves out its header, while a group's size includes it; hence the two
      // different steps.
      at += mod_files::kEntryHeaderSize + record.dataSize;
      continue;
    }
    const mod_files::GroupHeader group = mod_files::LoadGroupHeader(header, 0);
    if (mod_files::IsNeededRecordType(group.label)) {
      facts.neededGroupBytes += group.size;
      facts.neededGroups.emplace_back(at, group.size);
    }
    // Skips the whole group, so nested groups are never visited or counted.
    at += group.size;
  }
  return facts;
}

}  // namespace

LargeMasterFacts WriteLargeMaster(const std::filesystem::path& path, const LargeMasterShape& shape) {
  if (!std::filesystem::exists(path)) WriteFile(path, shape);
  // WriteFile's stream is closed by now, so the survey sees every patched size.
  return Survey(path);
}

}  // namespace rmf::bench
