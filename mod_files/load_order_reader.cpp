/*
 * Merges the records of a list of mod files into one set of tables, file by file in load order.
 * Each file is first checked for damage, a usable position and its masters; only then are its form
 * IDs rewritten and its records moved into the tables. Failures are collected as problems instead
 * of stopping the read, so files must be added in ascending position for later definitions to win.
 */
#include "mod_files/load_order_reader.h"

#include <utility>

#include "mod_files/form_ids.h"

namespace rmf::mod_files {
namespace {

// Maps one file's records into the load order's tables, noting what cannot be mapped.
struct RecordMapper {
  const FormIdMap& map;
  const std::string& file;
  LoadOrderContents& into;

  // The last entry of map.positions is the file itself, so the master count in the message is one
  // less than the size.
  void Unmapped(const RecordIdentity& id, const char* type, const std::string& what) {
    into.problems.push_back({file, id.fileOffset,
                             std::string(type) + " record " + FormIdText(id.formId) + " ('" + id.editorId + "') " +
                                 what + ": its file index names no file of the file's " +
                                 std::to_string(map.positions.size() - 1) + " masters and itself"});
  }

  // Rewrites formId in place. False means only that a non-null ID could not be mapped; a null one
  // returns true, so References keeps null list entries and drops unmapped ones.
  bool Reference(const RecordIdentity& id, const char* type, std::uint32_t& formId) {
    if (formId == 0) return true;
    if (std::optional<std::uint32_t> mapped = ToLoadOrderFormId(map, formId)) {
      formId = *mapped;
      return true;
    }
    Unmapped(id, type, "refers to " + FormIdText(formId));
    formId = 0;
    return false;
  }

  void References(const RecordIdentity& id, const char* type, std::vector<std::uint32_t>& formIds) {
    std::erase_if(formIds, [&](std::uint32_t& formId) { return !Reference(id, type, formId); });
  }

  // Adds the record when its own form ID maps; `references` maps the IDs it holds.
  template <typename RecordT, typename References>
  void Add(std::vector<RecordT>& records, FormTable<RecordT>& table, const char* type, References references) {
    for (RecordT& record : records) {
      const std::optional<std::uint32_t> own = ToLoadOrderFormId(map, record.id.formId);
      if (!own) {
        Unmapped(record.id, type, "is left out");
        continue;
      }
      // Set before the references are mapped, so a problem about a reference names the record by
      // its load-order ID, while "is left out" above shows the ID as the file has it.
      record.id.formId = *own;
      references(record);
      // The move comes last because the steps above still use the record; an entry from an earlier
      // file under the same ID is replaced whole, not merged.
      table.insert_or_assign(*own, std::move(record));
    }
  }
};

}  // namespace

void AddToLoadOrder(LoadOrderContents& into, ModFileContents read, std::span<const std::string> loadOrder,
                    std::size_t position) {
  // The entry is added before any check, so a file that fails still has its place in the list,
  // with contributed left false.
  LoadOrderFile& file = into.files.emplace_back();
  file.name = position < loadOrder.size() ? loadOrder[position] : read.fileName;
  file.header = read.header;
  if (read.damage) {
    // Returning here also guards the code below, which dereferences read.header without a check.
    into.problems.push_back(std::move(*read.damage));
    return;
  }
  const FormIdMap map = MakeFormIdMap(read.header->masters, position, loadOrder);
  bool loadable = map.positions.back().has_value();
  if (!loadable)
    into.problems.push_back(
        {read.fileName, 0, "load-order position " + std::to_string(position) + " is past the last one (254)"});
  // Stops short of the last entry, the file itself, which was checked above. The loop does not
  // return at the first missing master, so each one gets its own problem.
  for (std::size_t i = 0; i + 1 < map.positions.size(); ++i) {
    if (map.positions[i]) continue;
    into.problems.push_back(
        {read.fileName, 0, "needs master '" + read.header->masters[i] + "', which is not loaded before it"});
    loadable = false;
  }
  if (!loadable) return;

  RecordMapper mapper{map, read.fileName, into};
  ModFileRecords& records = read.records;
  mapper.Add(records.keywords, into.keywords, "KYWD", [](KeywordRecord&) {});
  mapper.Add(records.races, into.races, "RACE",
             [&](RaceRecord& race) { mapper.References(race.id, "RACE", race.keywords); });
  mapper.Add(records.formLists, into.formLists, "FLST",
             [&](FormListRecord& list) { mapper.References(list.id, "FLST", list.entries); });
  mapper.Add(records.armors, into.armors, "ARMO",
             [&](ArmorRecord& armor) { mapper.References(armor.id, "ARMO", armor.addons); });
  // The primary race is a single field, so it becomes 0 when unmapped, where an additional race is
  // erased from its list.
  mapper.Add(records.armorAddons, into.armorAddons, "ARMA", [&](ArmorAddonRecord& addon) {
    mapper.Reference(addon.id, "ARMA", addon.primaryRace);
    mapper.References(addon.id, "ARMA", addon.additionalRaces);
  });
  file.contributed = true;
}

LoadOrderContents ReadLoadOrder(std::span<const DataFile> files, ReadScope scope, const ReadProgress& progress) {
  std::vector<std::string> loadOrder;
  // All names are gathered before the first read, since each file's masters are looked up in the
  // whole list.
  for (const DataFile& file : files) loadOrder.push_back(file.name.Bytes());
  LoadOrderContents contents;
  for (std::size_t position = 0; position < files.size(); ++position) {
    if (progress) progress(position, loadOrder[position]);
    AddToLoadOrder(contents, ReadModFile(files[position].path, scope, loadOrder[position]), loadOrder, position);
  }
  return contents;
}

LoadOrderContents ReadLoadOrder(const std::filesystem::path& dataFolder, std::span<const std::string> loadOrder,
                                ReadScope scope, const ReadProgress& progress) {
  std::vector<DataFile> files;
  for (const std::string& name : loadOrder) {
    GameName game = GameName::FromBytes(name);
    // A char8_t string makes std::filesystem take the name as UTF-8 instead of the process's
    // narrow code page. It is copied out before game is moved from on the next line.
    const std::u8string path(game.Utf8().begin(), game.Utf8().end());
    files.push_back({std::move(game), dataFolder / path, {}});
  }
  return ReadLoadOrder(files, scope, progress);
}

}  // namespace rmf::mod_files
