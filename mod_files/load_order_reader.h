// The records of a whole load order, as the game would hold them: form IDs mapped to load-order
// positions, and a later definition of a form replacing an earlier one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "mod_files/data_folder.h"
#include "mod_files/mod_file_reader.h"

namespace rmf::mod_files {

struct LoadOrderFile {
  std::string name;
  std::optional<ModFileHeader> header;  // when it could be read
  bool contributed = false;             // its records are in the tables
};

// By load-order form ID.
template <typename RecordT>
using FormTable = std::map<std::uint32_t, RecordT>;

struct LoadOrderContents {
  std::vector<LoadOrderFile> files;  // one per load-order name, in order
  FormTable<KeywordRecord> keywords;
  FormTable<RaceRecord> races;
  FormTable<FormListRecord> formLists;
  FormTable<ArmorRecord> armors;
  FormTable<ArmorAddonRecord> armorAddons;
  // Damaged files, files whose masters are not loaded before them, and form IDs that name no file
  // of their file's list, each with the file and offset.
  std::vector<ModFileProblem> problems;
};

// Adds the file read for `position` of `loadOrder`. A damaged file, or one with a master that is
// not loaded before it, contributes no record (the game cannot load it). Otherwise each record's
// form IDs are mapped; a record whose own ID cannot be mapped is left out, a reference that cannot
// be mapped is dropped from the record (0 for the primary race), each with a problem noted; null
// references stay 0.
void AddToLoadOrder(LoadOrderContents& into, ModFileContents read, std::span<const std::string> loadOrder,
                    std::size_t position);

// Told before each file is read (position in the load order, file name): for progress on a long read.
using ReadProgress = std::function<void(std::size_t position, const std::string& fileName)>;

// Reads each file in order. The list is the load order as the game built it, so each file's
// position is its load-order position and its name the one the game knows it by; a file that
// cannot be read is reported and the others are read all the same.
LoadOrderContents ReadLoadOrder(std::span<const DataFile> files, ReadScope scope = ReadScope::kNeededGroups,
                                const ReadProgress& progress = {});
// The same for files named in `loadOrder` (Windows-1252 names), lying in `dataFolder`.
LoadOrderContents ReadLoadOrder(const std::filesystem::path& dataFolder, std::span<const std::string> loadOrder,
                                ReadScope scope = ReadScope::kNeededGroups, const ReadProgress& progress = {});

}  // namespace rmf::mod_files
