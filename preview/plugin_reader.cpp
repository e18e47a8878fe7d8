#include "preview/plugin_reader.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <fstream>
#include <new>
#include <system_error>
#include <utility>
#include <vector>

#include "preview/plugin_format.h"
#include "preview/record_inflate.h"
#include "preview/record_parsers.h"
#include "preview/subrecords.h"

namespace rmf::preview {
namespace {

struct Damage {
  std::uint64_t offset = 0;
  std::string what;
};
using Outcome = std::optional<Damage>;

std::string Hex(std::uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
  return text;
}

std::string RecordName(const RecordHeader& header) { return TagText(header.type) + " record " + Hex(header.formId); }

// A record or group: its header and the bytes it takes, header included.
struct Entry {
  bool isGroup = false;
  RecordHeader record;
  GroupHeader group;
  std::uint64_t size = 0;
};

// Reads the 24-byte header at `header` (entry offset `at` in a container ending at `end`, both in
// the same coordinates) and checks that the entry fits the container.
Outcome CheckEntry(Bytes header, std::uint64_t at, std::uint64_t end, const char* container, Entry& entry) {
  entry.isGroup = LoadU32(header, 0) == kGroupTag;
  if (entry.isGroup) {
    entry.group = LoadGroupHeader(header, 0);
    entry.size = entry.group.size;
    if (entry.size < kEntryHeaderSize)
      return Damage{at, "group '" + TagText(entry.group.label) + "' gives its size as " + std::to_string(entry.size) +
                            ", less than its own 24-byte header"};
    if (!FitsWithin(at, entry.size, end))
      return Damage{at, "group '" + TagText(entry.group.label) + "' of " + std::to_string(entry.size) +
                            " bytes runs past the end of " + container + " (" + std::to_string(end - at) +
                            " bytes left)"};
  } else {
    entry.record = LoadRecordHeader(header, 0);
    entry.size = kEntryHeaderSize + std::uint64_t{entry.record.dataSize};
    if (!FitsWithin(at, entry.size, end))
      return Damage{at, RecordName(entry.record) + " with " + std::to_string(entry.record.dataSize) +
                            " bytes of data runs past the end of " + container + " (" +
                            std::to_string(end - at - kEntryHeaderSize) + " bytes left after its header)"};
  }
  return std::nullopt;
}

Outcome HeaderCutOff(std::uint64_t at, std::uint64_t left, const char* container) {
  return Damage{at, "only " + std::to_string(left) + " bytes left at the end of " + container +
                        ", too few for a record or group header"};
}

// Reads records out of the regions handed to it; keeps scratch buffers from one record to the next.
struct RecordWalker {
  ReadScope scope;
  PluginRecords& records;
  std::vector<std::uint8_t> inflated;
  std::vector<Subrecord> subrecords;

  // Fills `subrecords` from the record's data (inflated first when compressed).
  Outcome Split(const RecordHeader& header, Bytes data, std::uint64_t at) {
    const bool compressed = (header.flags & kCompressedRecordFlag) != 0;
    if (compressed) {
      if (std::optional<std::string> error = InflateRecordData(data, inflated))
        return Damage{at, "compressed " + RecordName(header) + ": " + *error};
      data = inflated;
    }
    if (std::optional<SubrecordError> error = SplitSubrecords(data, subrecords)) return Describe(header, at, *error);
    return std::nullopt;
  }

  static Damage Describe(const RecordHeader& header, std::uint64_t at, const SubrecordError& error) {
    if ((header.flags & kCompressedRecordFlag) != 0)
      return {at, RecordName(header) + ", byte " + std::to_string(error.offset) +
                      " of its decompressed data: " + error.what};
    return {at + kEntryHeaderSize + error.offset, RecordName(header) + ": " + error.what};
  }

  Outcome Record(const RecordHeader& header, Bytes data, std::uint64_t at) {
    if (!IsNeededRecordType(header.type)) return std::nullopt;
    if (Outcome damage = Split(header, data, at)) return damage;
    if (std::optional<SubrecordError> error = ParseNeededRecord(header, at, subrecords, records))
      return Describe(header, at, *error);
    return std::nullopt;
  }

  // Walks one top-level entry (`region`, starting at file offset `base`) and what it holds. Records
  // are taken only when `collect` says the entry is a needed record or a top-level group of a
  // needed type, and then only the records directly in it, as the game's files store them; both
  // scopes take the same records. In kNeededGroups scope only that group is entered and any group
  // nested in it is passed by its size; kEveryGroup enters everything. Iterative, so that deep
  // nesting in a hostile file costs no stack.
  Outcome Region(Bytes region, std::uint64_t base, bool collect) {
    std::vector<std::uint64_t> groupEnds;  // of the groups entered, innermost last
    std::uint64_t at = 0;
    while (at < region.size()) {
      while (!groupEnds.empty() && at == groupEnds.back()) groupEnds.pop_back();
      const std::uint64_t end = groupEnds.empty() ? region.size() : groupEnds.back();
      if (end - at < kEntryHeaderSize) return HeaderCutOff(base + at, end - at, "its group");
      const auto offset = static_cast<std::size_t>(at);  // below region.size()
      Entry entry;
      if (Outcome damage = CheckEntry(region.subspan(offset, kEntryHeaderSize), at, end, "its group", entry)) {
        damage->offset += base;
        return damage;
      }
      const bool enter = entry.isGroup && (scope == ReadScope::kEveryGroup || groupEnds.empty());
      if (enter) {
        groupEnds.push_back(at + entry.size);
        at += kEntryHeaderSize;
        continue;
      }
      if (!entry.isGroup && collect && groupEnds.size() <= 1) {
        const Bytes data = region.subspan(offset + kEntryHeaderSize, entry.record.dataSize);
        if (Outcome damage = Record(entry.record, data, base + at)) return damage;
      }
      at += entry.size;
    }
    return std::nullopt;
  }
};

// The whole file in memory.
struct SpanSource {
  Bytes bytes;

  std::uint64_t Size() const { return bytes.size(); }
  bool Fetch(std::uint64_t offset, std::uint64_t size, Bytes& out) {
    out = bytes.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(size));  // checked by the caller
    return true;
  }
};

// The file read piece by piece. A fetch that extends the previous one (a group after its header)
// reads only the bytes that follow; anything else seeks first when it has to.
struct FileSource {
  std::ifstream file;
  std::uint64_t size = 0;
  std::uint64_t position = 0;  // where the next read starts
  std::vector<std::uint8_t> buffer;
  std::uint64_t bufferOffset = 0;
  std::uint64_t bufferSize = 0;  // bytes of `buffer` that hold file data

  std::uint64_t Size() const { return size; }
  bool Fetch(std::uint64_t offset, std::uint64_t count, Bytes& out) {
    if (count > buffer.max_size()) return false;
    std::uint64_t kept = 0;
    if (offset == bufferOffset && count >= bufferSize) kept = bufferSize;
    if (buffer.size() < count) {
      std::vector<std::uint8_t> grown(static_cast<std::size_t>(count));
      std::copy(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(kept), grown.begin());
      buffer = std::move(grown);
    }
    const std::uint64_t readFrom = offset + kept;
    if (position != readFrom) {
      file.seekg(static_cast<std::streamoff>(readFrom), std::ios::beg);
      position = readFrom;
    }
    const auto rest = static_cast<std::streamsize>(count - kept);
    if (rest > 0 && !file.read(reinterpret_cast<char*>(buffer.data() + kept), rest)) return false;
    position += count - kept;
    bufferOffset = offset;
    bufferSize = count;
    out = Bytes(buffer.data(), static_cast<std::size_t>(count));
    return true;
  }
};

// The file header record first, then each top-level entry: read and walked when the scope wants
// it, passed by its size otherwise.
template <typename Source>
Outcome ReadTopLevel(Source& source, ReadScope scope, PluginContents& contents) {
  const std::uint64_t size = source.Size();
  const auto readFailed = [](std::uint64_t at) { return Damage{at, "reading the file failed"}; };
  if (size < kEntryHeaderSize)
    return Damage{0, "not a plugin file: " + std::to_string(size) + " bytes, too few for a file header"};
  Bytes bytes;
  if (!source.Fetch(0, kEntryHeaderSize, bytes)) return readFailed(0);
  const RecordHeader first = LoadRecordHeader(bytes, 0);
  if (first.type != kFileHeaderTag)
    return Damage{0, "not a plugin file: it starts with '" + TagText(first.type) + "', not 'TES4'"};
  Entry entry;
  if (Outcome damage = CheckEntry(bytes, 0, size, "the file", entry)) return damage;
  if (!source.Fetch(0, entry.size, bytes)) return readFailed(0);

  RecordWalker walker{scope, contents.records, {}, {}};
  if (Outcome damage = walker.Split(first, bytes.subspan(kEntryHeaderSize), 0)) return damage;
  PluginHeader header;
  if (std::optional<SubrecordError> error = ParsePluginHeader(walker.subrecords, first.flags, header))
    return RecordWalker::Describe(first, 0, *error);
  contents.header = std::move(header);

  for (std::uint64_t at = entry.size; at < size; at += entry.size) {
    if (size - at < kEntryHeaderSize) return HeaderCutOff(at, size - at, "the file");
    if (!source.Fetch(at, kEntryHeaderSize, bytes)) return readFailed(at);
    if (Outcome damage = CheckEntry(bytes, at, size, "the file", entry)) return damage;
    const bool collect = entry.isGroup
                             ? entry.group.groupType == kTopLevelGroupType && IsNeededRecordType(entry.group.label)
                             : IsNeededRecordType(entry.record.type);
    if (!collect && scope == ReadScope::kNeededGroups) continue;
    if (!source.Fetch(at, entry.size, bytes)) return readFailed(at);
    if (Outcome damage = walker.Region(bytes, at, collect)) return damage;
  }
  return std::nullopt;
}

template <typename Source>
PluginContents Read(Source& source, std::string fileName, ReadScope scope) {
  PluginContents contents;
  contents.fileName = std::move(fileName);
  Outcome damage;
  try {
    damage = ReadTopLevel(source, scope, contents);
  } catch (const std::bad_alloc&) {
    damage = Damage{0, "not enough memory to read the file"};
  } catch (const std::exception& e) {
    damage = Damage{0, std::string("reading failed: ") + e.what()};
  }
  if (damage) {
    contents.records = {};
    contents.damage = PluginProblem{contents.fileName, damage->offset, std::move(damage->what)};
  }
  return contents;
}

}  // namespace

std::string DescribeProblem(const PluginProblem& problem) {
  return problem.file + ", offset " + std::to_string(problem.offset) + " (" + Hex(problem.offset) +
         "): " + problem.what;
}

PluginContents ReadPluginBytes(Bytes bytes, std::string_view fileName, ReadScope scope) {
  SpanSource source{bytes};
  return Read(source, std::string(fileName), scope);
}

PluginContents ReadPluginFile(const std::filesystem::path& path, ReadScope scope) {
  PluginContents contents;
  try {
    contents.fileName = path.filename().string();
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    FileSource source;
    if (!error) source.file.open(path, std::ios::binary);
    if (error || !source.file) {
      contents.damage = PluginProblem{contents.fileName, 0, "cannot open the file"};
      return contents;
    }
    source.size = size;
    return Read(source, contents.fileName, scope);
  } catch (...) {
    contents.records = {};
    contents.damage = PluginProblem{contents.fileName, 0, "cannot read the file"};
    return contents;
  }
}

}  // namespace rmf::preview
