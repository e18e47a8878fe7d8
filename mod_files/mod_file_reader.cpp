#include "mod_files/mod_file_reader.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <fstream>
#include <new>
#include <system_error>
#include <utility>
#include <vector>

#include "mod_files/form_ids.h"
#include "mod_files/game_name.h"
#include "mod_files/mod_file_format.h"
#include "mod_files/record_inflate.h"
#include "mod_files/record_parsers.h"
#include "mod_files/subrecords.h"
#include "mod_files/utf8.h"

namespace rmf::mod_files {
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

std::string RecordName(const RecordHeader& header) {
  return TagText(header.type) + " record " + FormIdText(header.formId);
}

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

// Reads the records handed to it; keeps scratch buffers from one record to the next.
struct RecordWalker {
  ModFileRecords& records;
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

  // A record of a needed type.
  Outcome Record(const RecordHeader& header, Bytes data, std::uint64_t at) {
    if (Outcome damage = Split(header, data, at)) return damage;
    if (std::optional<SubrecordError> error = ParseNeededRecord(header, at, subrecords, records))
      return Describe(header, at, *error);
    return std::nullopt;
  }
};

// The whole file in memory.
struct SpanSource {
  Bytes bytes;

  std::uint64_t Size() const { return bytes.size(); }
  void WillWalk(std::uint64_t, std::uint64_t) {}
  bool Fetch(std::uint64_t offset, std::uint64_t count, Bytes& out) {
    out = bytes.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(count));  // checked by the caller
    return true;
  }
};

// The file read through a window. Inside the range the walker announced (the top-level group it
// walks), reads go ahead in large pieces; elsewhere each read takes exactly the bytes asked for,
// so a group passed by its size is never read. Memory: the window, or the largest record asked
// for whole.
struct FileSource {
  static constexpr std::uint64_t kReadAhead = 1 << 20;

  std::ifstream file;
  std::uint64_t size = 0;
  std::uint64_t position = 0;  // of the stream
  std::vector<std::uint8_t> window;
  std::uint64_t windowOffset = 0;
  std::uint64_t windowFill = 0;  // bytes of the window that hold file data
  std::uint64_t walkEnd = 0;     // reading ahead pays up to here

  std::uint64_t Size() const { return size; }
  void WillWalk(std::uint64_t offset, std::uint64_t count) { walkEnd = offset + count; }
  bool Fetch(std::uint64_t offset, std::uint64_t count, Bytes& out) {
    const bool inWindow =
        offset >= windowOffset && offset - windowOffset <= windowFill && count <= windowFill - (offset - windowOffset);
    if (!inWindow) {
      std::uint64_t length = count;
      if (offset < walkEnd) length = std::max(count, std::min(kReadAhead, walkEnd - offset));
      if (length > window.max_size()) return false;
      if (window.size() < length) window.resize(static_cast<std::size_t>(length));
      if (position != offset) file.seekg(static_cast<std::streamoff>(offset), std::ios::beg);
      if (!file.read(reinterpret_cast<char*>(window.data()), static_cast<std::streamsize>(length))) return false;
      position = offset + length;
      windowOffset = offset;
      windowFill = length;
    }
    out = Bytes(window.data() + (offset - windowOffset), static_cast<std::size_t>(count));
    return true;
  }
};

// A group being walked: where it ends, and whether the records directly in it are taken.
struct OpenGroup {
  std::uint64_t end = 0;
  bool collect = false;
};

// The file header record first, then every entry in file order. Records are taken at top level
// and directly in a top-level group of a needed type, in both scopes; in kNeededGroups scope no
// other group is entered (each is passed by its size), in kEveryGroup scope every group is.
// Iterative, so that deep nesting in a hostile file costs no stack.
template <typename Source>
Outcome Walk(Source& source, ReadScope scope, ModFileContents& contents) {
  const std::uint64_t size = source.Size();
  const auto readFailed = [](std::uint64_t at) { return Damage{at, "reading the file failed"}; };
  if (size < kEntryHeaderSize)
    return Damage{0, "not a mod file: " + std::to_string(size) + " bytes, too few for a file header"};
  Bytes bytes;
  if (!source.Fetch(0, kEntryHeaderSize, bytes)) return readFailed(0);
  const RecordHeader first = LoadRecordHeader(bytes, 0);
  if (first.type != kFileHeaderTag)
    return Damage{0, "not a mod file: it starts with '" + TagText(first.type) + "', not 'TES4'"};
  Entry entry;
  if (Outcome damage = CheckEntry(bytes, 0, size, "the file", entry)) return damage;
  if (!source.Fetch(kEntryHeaderSize, first.dataSize, bytes)) return readFailed(kEntryHeaderSize);

  RecordWalker walker{contents.records, {}, {}};
  if (Outcome damage = walker.Split(first, bytes, 0)) return damage;
  ModFileHeader header;
  if (std::optional<SubrecordError> error = ParseModFileHeader(walker.subrecords, first.flags, header))
    return RecordWalker::Describe(first, 0, *error);
  contents.header = std::move(header);
  if (scope == ReadScope::kHeaderOnly) return std::nullopt;

  std::vector<OpenGroup> open;  // innermost last
  for (std::uint64_t at = entry.size; at < size;) {
    while (!open.empty() && at == open.back().end) open.pop_back();
    const std::uint64_t end = open.empty() ? size : open.back().end;
    const char* container = open.empty() ? "the file" : "its group";
    if (end - at < kEntryHeaderSize) return HeaderCutOff(at, end - at, container);
    if (!source.Fetch(at, kEntryHeaderSize, bytes)) return readFailed(at);
    if (Outcome damage = CheckEntry(bytes, at, end, container, entry)) return damage;
    if (entry.isGroup) {
      const bool collect =
          open.empty() && entry.group.groupType == kTopLevelGroupType && IsNeededRecordType(entry.group.label);
      if (collect || scope == ReadScope::kEveryGroup) {
        if (open.empty()) source.WillWalk(at, entry.size);
        open.push_back({at + entry.size, collect});
        at += kEntryHeaderSize;
      } else {
        at += entry.size;
      }
      continue;
    }
    const bool collect = open.empty() || (open.size() == 1 && open.back().collect);
    if (collect && IsNeededRecordType(entry.record.type)) {
      if (!source.Fetch(at + kEntryHeaderSize, entry.record.dataSize, bytes)) return readFailed(at);
      if (Outcome damage = walker.Record(entry.record, bytes, at)) return damage;
    }
    at += entry.size;
  }
  return std::nullopt;
}

template <typename Source>
ModFileContents Read(Source& source, std::string fileName, ReadScope scope) {
  ModFileContents contents;
  contents.fileName = std::move(fileName);
  Outcome damage;
  try {
    damage = Walk(source, scope, contents);
  } catch (const std::bad_alloc&) {
    damage = Damage{0, "not enough memory to read the file"};
  } catch (const std::exception& e) {
    damage = Damage{0, std::string("reading failed: ") + e.what()};
  }
  if (damage) {
    contents.records = {};
    contents.damage = ModFileProblem{contents.fileName, damage->offset, std::move(damage->what)};
  }
  return contents;
}

// The name the game knows a file by: its Windows-1252 bytes; the path's own text when the code
// page cannot hold it (such a file only reaches here when named by path).
std::string FileNameOf(const std::filesystem::path& path) {
  const std::optional<GameName> name = GameName::FromPath(path);
  return name ? name->Bytes() : PathText(path.filename());
}

}  // namespace

std::string DescribeProblem(const ModFileProblem& problem) {
  return problem.file + ", offset " + std::to_string(problem.offset) + " (" + Hex(problem.offset) +
         "): " + problem.what;
}

ModFileContents ReadModFileBytes(Bytes bytes, std::string_view fileName, ReadScope scope) {
  SpanSource source{bytes};
  return Read(source, std::string(fileName), scope);
}

ModFileContents ReadModFile(const std::filesystem::path& path, ReadScope scope, std::optional<std::string> fileName) {
  ModFileContents contents;
  try {
    contents.fileName = fileName ? std::move(*fileName) : FileNameOf(path);
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    FileSource source;
    source.file.rdbuf()->pubsetbuf(nullptr, 0);  // the window is the buffer
    if (!error) source.file.open(path, std::ios::binary);
    if (error || !source.file) {
      contents.damage = ModFileProblem{contents.fileName, 0, "cannot open the file"};
      return contents;
    }
    source.size = size;
    return Read(source, contents.fileName, scope);
  } catch (...) {
    contents.records = {};
    contents.damage = ModFileProblem{contents.fileName, 0, "cannot read the file"};
    return contents;
  }
}

}  // namespace rmf::mod_files
