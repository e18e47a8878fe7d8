/*
 * Assembles mod files from the inside out: payload bytes become subrecords, subrecords a record,
 * and records a group. Each level takes its contents as finished bytes, because the size field in
 * front of them is written first and not patched later. Record and Group both get their header
 * from EntryHeader, and the typed builders at the end only choose subrecords and hand them to
 * Record. The functions keep no state between calls.
 */
#include "testsupport/mod_file_writer.h"

#include <zlib.h>

#include <stdexcept>

namespace rmf::testsupport {
namespace {

constexpr std::uint32_t kCompressedFlag = 0x00040000;
constexpr std::size_t kMaxSubrecordSize = 0xFFFF;

void PutU16(ModFileBytes& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Appends, unlike the three-argument PutU32, which overwrites bytes in place.
void PutU32(ModFileBytes& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void PutTag(ModFileBytes& out, std::string_view tag) {
  if (tag.size() != 4) throw std::invalid_argument("a type is four characters");
  out.insert(out.end(), tag.begin(), tag.end());
}

// Records and groups share this 24-byte layout: a four-character type and five u32 values. The
// third and fourth are flags and form ID for a record, label and group type for a group.
ModFileBytes EntryHeader(std::string_view type, std::uint32_t size, std::uint32_t third, std::uint32_t fourth) {
  ModFileBytes out;
  out.reserve(24);
  PutTag(out, type);
  PutU32(out, size);
  PutU32(out, third);
  PutU32(out, fourth);
  PutU32(out, 0);  // version control / stamp
  PutU32(out, 0);  // form version and unknown / unknown
  return out;
}

// Writes one subrecord per ID; an empty list gives no bytes, so callers can join the result
// unchecked.
ModFileBytes FormIds(std::string_view type, const std::vector<std::uint32_t>& formIds) {
  ModFileBytes out;
  for (std::uint32_t formId : formIds) Append(out, Subrecord(type, U32Payload(formId)));
  return out;
}

}  // namespace

ModFileBytes Join(std::initializer_list<ModFileBytes> parts) {
  ModFileBytes out;
  for (const ModFileBytes& part : parts) Append(out, part);
  return out;
}

void Append(ModFileBytes& to, const ModFileBytes& part) { to.insert(to.end(), part.begin(), part.end()); }

ModFileBytes U32Payload(std::uint32_t value) {
  ModFileBytes out;
  PutU32(out, value);
  return out;
}

ModFileBytes TextPayload(std::string_view text) {
  ModFileBytes out(text.begin(), text.end());
  out.push_back(0);
  return out;
}

ModFileBytes Payload(std::initializer_list<std::uint8_t> bytes) { return ModFileBytes(bytes); }

ModFileBytes Subrecord(std::string_view type, const ModFileBytes& payload) {
  ModFileBytes out;
  // 65535 bytes still fit the u16 size. With 70000, the output is XXXX, size 4, the u32 70000,
  // then the type with size 0 and the payload.
  if (payload.size() > kMaxSubrecordSize) {
    PutTag(out, "XXXX");
    PutU16(out, 4);
    PutU32(out, static_cast<std::uint32_t>(payload.size()));
  }
  PutTag(out, type);
  PutU16(out, payload.size() > kMaxSubrecordSize ? 0 : static_cast<std::uint16_t>(payload.size()));
  Append(out, payload);
  return out;
}

ModFileBytes Record(std::string_view type, std::uint32_t formId, const ModFileBytes& subrecords, std::uint32_t flags) {
  return Join({EntryHeader(type, static_cast<std::uint32_t>(subrecords.size()), flags, formId), subrecords});
}

ModFileBytes CompressedRecord(std::string_view type, std::uint32_t formId, const ModFileBytes& subrecords,
                              std::uint32_t flags) {
  // size goes in as the worst-case capacity of the buffer and comes back from compress as the real
  // length, so the resize must follow the call.
  uLongf size = compressBound(static_cast<uLong>(subrecords.size()));
  ModFileBytes stream(size);
  if (compress(stream.data(), &size, subrecords.data(), static_cast<uLong>(subrecords.size())) != Z_OK)
    throw std::runtime_error("zlib could not compress a record");
  stream.resize(size);
  // The u32 in front is the length before compression, while the header's size covers these four
  // bytes plus the stream. The flag is added to the caller's flags.
  return Record(type, formId, Join({U32Payload(static_cast<std::uint32_t>(subrecords.size())), stream}),
                flags | kCompressedFlag);
}

ModFileBytes Group(std::string_view label, const ModFileBytes& contents) {
  ModFileBytes tag;
  PutTag(tag, label);
  // The first character goes in the lowest byte so that PutU32 writes the label in reading order:
  // "KYWD" becomes 0x4457594B, stored as 4B 59 57 44.
  return Group(tag[0] | tag[1] << 8 | tag[2] << 16 | std::uint32_t{tag[3]} << 24, 0, contents);
}

// A group's size includes its own 24-byte header, so an empty group stores 24, while Record counts
// its data alone.
ModFileBytes Group(std::uint32_t label, std::int32_t groupType, const ModFileBytes& contents) {
  return Join({EntryHeader("GRUP", static_cast<std::uint32_t>(24 + contents.size()), label,
                           static_cast<std::uint32_t>(groupType)),
               contents});
}

ModFileBytes HeaderRecord(const HeaderFields& fields) {
  ModFileBytes hedr;
  PutU32(hedr, 0x3FD9999A);  // 1.7f
  PutU32(hedr, fields.recordCount);
  PutU32(hedr, 0x800);  // next object ID
  ModFileBytes subrecords = Join({Subrecord("HEDR", hedr), Subrecord("CNAM", TextPayload(fields.author))});
  if (!fields.description.empty()) Append(subrecords, Subrecord("SNAM", TextPayload(fields.description)));
  for (const std::string& master : fields.masters) {
    Append(subrecords, Subrecord("MAST", TextPayload(master)));
    Append(subrecords, Subrecord("DATA", ModFileBytes(8, 0)));
  }
  return Record("TES4", 0, subrecords, fields.flags);
}

ModFileBytes KeywordRecord(std::uint32_t formId, std::string_view editorId) {
  return Record("KYWD", formId, Join({Subrecord("EDID", TextPayload(editorId)), Subrecord("CNAM", U32Payload(0))}));
}

ModFileBytes RaceRecord(std::uint32_t formId, std::string_view editorId, std::uint32_t flags,
                        const std::vector<std::uint32_t>& keywords) {
  ModFileBytes data(128, 0);
  // The flags land little-endian in bytes 32 to 35; the rest of the 128 bytes stays zero.
  for (int i = 0; i < 4; ++i) data[32 + i] = static_cast<std::uint8_t>(flags >> (8 * i));
  ModFileBytes subrecords = Subrecord("EDID", TextPayload(editorId));
  // The count comes before the array: three keywords give KSIZ 3 and a 12-byte KWDA. Without
  // keywords neither is written.
  if (!keywords.empty()) {
    ModFileBytes array;
    for (std::uint32_t keyword : keywords) PutU32(array, keyword);
    Append(subrecords, Subrecord("KSIZ", U32Payload(static_cast<std::uint32_t>(keywords.size()))));
    Append(subrecords, Subrecord("KWDA", array));
  }
  Append(subrecords, Subrecord("DATA", data));
  return Record("RACE", formId, subrecords);
}

ModFileBytes FormListRecord(std::uint32_t formId, std::string_view editorId,
                            const std::vector<std::uint32_t>& entries) {
  return Record("FLST", formId, Join({Subrecord("EDID", TextPayload(editorId)), FormIds("LNAM", entries)}));
}

ModFileBytes ArmorRecord(std::uint32_t formId, std::string_view editorId, const std::vector<std::uint32_t>& addons) {
  // The armor's own ground model (MOD2) is not one of its addons.
  return Record(
      "ARMO", formId,
      Join({Subrecord("EDID", TextPayload(editorId)), Subrecord("MOD2", TextPayload("Armor\\Ground.nif")),
            Subrecord("RNAM", U32Payload(0x19)), FormIds("MODL", addons), Subrecord("DATA", ModFileBytes(8, 0))}));
}

// Returned without a record header, so a caller can wrap the bytes with Record or
// CompressedRecord.
ModFileBytes ArmorAddonSubrecords(const AddonFields& fields) {
  ModFileBytes subrecords =
      Join({Subrecord("EDID", TextPayload(fields.editorId)), Subrecord("BODT", ModFileBytes(12, 0))});
  if (fields.primaryRace != 0) Append(subrecords, Subrecord("RNAM", U32Payload(fields.primaryRace)));
  ModFileBytes dnam(12, 0);
  for (std::size_t i = 0; i < 4; ++i) dnam[i] = fields.dnam[i];
  Append(subrecords, Subrecord("DNAM", dnam));
  const char* const modelTypes[4] = {"MOD2", "MOD3", "MOD4", "MOD5"};
  for (std::size_t slot = 0; slot < 4; ++slot) {
    // Skipping keeps each slot's own type: with only models[2] set, the model is still written as
    // MOD4.
    if (fields.models[slot].empty()) continue;
    Append(subrecords, Subrecord(modelTypes[slot], TextPayload(fields.models[slot])));
    Append(subrecords, Subrecord("MO2T", ModFileBytes(12, 0)));  // texture hashes, not read
  }
  // MODL holds race form IDs here, but addon form IDs in ArmorRecord.
  Append(subrecords, FormIds("MODL", fields.additionalRaces));
  return subrecords;
}

ModFileBytes ArmorAddonRecord(const AddonFields& fields) {
  return Record("ARMA", fields.formId, ArmorAddonSubrecords(fields));
}

}  // namespace rmf::testsupport
