/*
 * Walks a record's bytes from front to back and lists each payload as a subspan of the input, so
 * the list is usable only while those bytes live. The size from an XXXX is held for exactly one
 * following header.
 */
#include "mod_files/subrecords.h"

#include "mod_files/mod_file_format.h"

namespace rmf::mod_files {

std::optional<SubrecordError> SplitSubrecords(Bytes data, std::vector<Subrecord>& out) {
  out.clear();
  std::size_t at = 0;
  std::optional<std::uint32_t> oversize;  // from an XXXX just read
  std::size_t oversizeAt = 0;
  while (at < data.size()) {
    if (data.size() - at < kSubrecordHeaderSize)
      return SubrecordError{at, "subrecord header cut off: " + std::to_string(data.size() - at) + " bytes left"};
    const Tag type = LoadU32(data, at);
    const std::uint64_t size = oversize ? *oversize : LoadU16(data, at + 4);
    oversize.reset();
    const std::size_t payloadAt = at + kSubrecordHeaderSize;
    // The header check above keeps payloadAt within the data, so the subtraction in the message
    // cannot wrap.
    if (!FitsWithin(payloadAt, size, data.size()))
      return SubrecordError{at, TagText(type) + " subrecord of " + std::to_string(size) + " bytes runs past the " +
                                    std::to_string(data.size() - payloadAt) + " bytes left in the record"};
    const Bytes payload = data.subspan(payloadAt, static_cast<std::size_t>(size));
    if (type == kOversizeTag) {
      if (payload.size() != 4)
        return SubrecordError{at, "XXXX subrecord of " + std::to_string(payload.size()) + " bytes, expected 4"};
      oversize = LoadU32(payload, 0);
      oversizeAt = at;
    } else {
      out.push_back({type, payload, at});
    }
    // Moves past the header even when the payload is empty, so the loop always ends.
    at = payloadAt + payload.size();
  }
  if (oversize)
    return SubrecordError{oversizeAt, "XXXX subrecord at the end of the record, with no subrecord after it"};
  return std::nullopt;
}

}  // namespace rmf::mod_files
