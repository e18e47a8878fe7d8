// Reads one mod file (.esm/.esp): the file header and the records the preview needs. Plugin
// files are untrusted: every size is checked in 64-bit arithmetic against the bytes that hold it
// before anything is read or allocated, and a damaged file gives a message naming the offset and
// what was wrong.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "mod_files/byte_span.h"
#include "mod_files/mod_file_header.h"
#include "mod_files/mod_file_records.h"

namespace rmf::mod_files {

// Both scopes take the same records: those of the needed types that stand at top level or
// directly in a top-level group (group type 0) labelled with a needed type, as the game's files
// store them. The scopes differ in what else they look at, and so in the damage they can find.
enum class ReadScope {
  // Only the top-level groups of the needed types are read; every other group is passed by its
  // size without reading into it (seeked over when reading a file).
  kNeededGroups,
  // Every group is read and walked, nested groups included, so damage anywhere in the framing is
  // found; records of types not needed are framed but not inflated or split.
  kEveryGroup,
  // Only the file header record: what a load order needs to know before any record is read.
  kHeaderOnly,
};

struct ModFileProblem {
  std::string file;
  std::uint64_t offset = 0;  // in the file
  std::string what;
};

// "<file>, offset <decimal> (0x<hex>): <what>".
std::string DescribeProblem(const ModFileProblem& problem);

struct ModFileContents {
  std::string fileName;
  // Empty when the file does not start with a readable file header record.
  std::optional<ModFileHeader> header;
  // Empty when the file is damaged: a partial file would give a result the game never sees.
  ModFileRecords records;
  // What stopped the reading. The header stays when it was read before the damage.
  std::optional<ModFileProblem> damage;
};

// The span entry (also the fuzz target's): `bytes` is the whole file.
ModFileContents ReadModFileBytes(Bytes bytes, std::string_view fileName, ReadScope scope = ReadScope::kNeededGroups);

// Reads the file piece by piece: each entry header, then only the groups the scope wants, each in
// one read. Gives the same contents as ReadModFileBytes on the file's bytes; a file that cannot be
// opened or read is reported as damage at the offset where reading failed. Never throws.
// `fileName` is the name the game knows the file by (Windows-1252 bytes); by default the path's
// own name in that code page.
ModFileContents ReadModFile(const std::filesystem::path& path, ReadScope scope = ReadScope::kNeededGroups,
                            std::optional<std::string> fileName = std::nullopt);

}  // namespace rmf::mod_files
