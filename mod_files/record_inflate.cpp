/*
 * Inflates a compressed record with a single zlib call into a buffer the caller can reuse, sized
 * from the u32 in front of the stream. The result counts only when the stream ends at exactly that
 * size; otherwise the returned text says what went wrong.
 */
#include "mod_files/record_inflate.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace rmf::mod_files {

std::optional<std::string> InflateRecordData(Bytes data, std::vector<std::uint8_t>& out) {
  if (data.size() < 4) return "compressed data of " + std::to_string(data.size()) + " bytes has no size field";
  const std::uint32_t declared = LoadU32(data, 0);
  // Checked before the resize, so that a false size cannot cause a huge allocation.
  if (declared > kMaxInflatedRecordSize)
    return "declared decompressed size " + std::to_string(declared) + " is above the reader's limit of " +
           std::to_string(kMaxInflatedRecordSize);
  const Bytes stream = data.subspan(4);

  // One byte past the declared size shows a stream that would inflate further.
  out.resize(std::size_t{declared} + 1);
  // inflateInit reads the allocator fields; zeroed, they select zlib's own.
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return "zlib could not start";
  z.next_in = const_cast<Bytef*>(stream.data());  // zlib's interface is not const; it only reads
  // Record data sizes are u32, so a record's stream always fits zlib's counter.
  z.avail_in = static_cast<uInt>(std::min<std::uint64_t>(stream.size(), std::numeric_limits<uInt>::max()));
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  const int result = inflate(&z, Z_FINISH);
  // msg may be null, which std::string cannot be built from.
  const std::string zlibMessage = z.msg != nullptr ? z.msg : "";
  const uLong produced = z.total_out;
  inflateEnd(&z);

  if (result == Z_STREAM_END && produced == declared) {
    out.resize(declared);
    return std::nullopt;
  }
  out.clear();
  if (result == Z_STREAM_END && produced < declared)
    return "stream inflates to " + std::to_string(produced) + " bytes, declared " + std::to_string(declared);
  if (result == Z_DATA_ERROR || result == Z_NEED_DICT) return "damaged zlib stream (" + zlibMessage + ")";
  if (result == Z_MEM_ERROR) return "no memory to inflate the record";
  // With 100 declared, the buffer holds 101: a 101-byte stream ends normally but too long, and a
  // 150-byte one fills the buffer without ending.
  if (result == Z_STREAM_END || z.avail_out == 0)
    return "stream inflates past its declared " + std::to_string(declared) + " bytes";
  // What remains is input that ran out while the buffer still had room.
  return "zlib stream cut off after " + std::to_string(produced) + " of " + std::to_string(declared) + " bytes";
}

}  // namespace rmf::mod_files
