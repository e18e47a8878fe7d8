#include "setup/build_archive_index.h"

#include <cstring>

#include "assets/archive_list.h"
#include "assets/archive_reader.h"
#include "assets/mod_archives.h"
#include "host/literals.h"
#include "setup/race_group.h"
#include "setup/setup_tables.h"

namespace rmf {

std::vector<std::string> g_archiveList;
bool g_archiveIndexBuilt = false;
std::array<host::ModRecord*, host::kMaxLoadedMods> g_modFileTable{};

void ResetArchiveIndexTables() {
  g_archiveList.clear();
  g_archiveIndexBuilt = false;
  g_modFileTable = {};
}

namespace {

// Whether the game's collections know the setting by its bare name, or only with its section as
// the script extender always asks for settings ("name:Section"), is not known: the bare name
// first, then the name with its section.
std::optional<std::string_view> ArchiveListSetting() {
  for (const std::string& settingName :
       {DescrambleLiteral(lit::kArchiveListSetting), DescrambleLiteral(lit::kArchiveListSettingWithSection)}) {
    const host::Setting* setting = host::LookupSetting(settingName.c_str());
    if (setting != nullptr && setting->value != nullptr) return std::string_view(setting->value);
  }
  return std::nullopt;
}

std::uint8_t LoadedModCount() {
  // Keeps the low byte alone, so the result is at most 255 and a count of 256 reads as 0.
  return g_dataHandler != nullptr ? static_cast<std::uint8_t>(g_dataHandler->loadedModCount & 0xFF) : 0;
}

// The loaded files' names, in load order; a missing record gives an empty name.
std::vector<std::string> LoadedModFileNames() {
  std::vector<std::string> names;
  for (std::uint32_t i = 0; i < LoadedModCount(); ++i) {
    // An empty first slot means the table is not filled yet.
    if (g_modFileTable[0] == nullptr) GetModFileTable();
    const host::ModRecord* mod = g_modFileTable[i];
    names.push_back(mod != nullptr ? std::string(mod->fileName, strnlen(mod->fileName, sizeof(mod->fileName)))
                                   : std::string());
  }
  return names;
}

}  // namespace

std::array<host::ModRecord*, host::kMaxLoadedMods>& GetModFileTable() {
  const host::DataHandler* dataHandler = host::DataHandlerCell();
  if (dataHandler == nullptr) return g_modFileTable;
  std::size_t i = 0;
  // Stops at the table's end even if the list is longer; slots past the last node keep their
  // earlier contents.
  for (const host::ModListNode* node = &dataHandler->firstModNode;
       node != nullptr && node->mod != nullptr && i < g_modFileTable.size(); node = node->next, ++i)
    g_modFileTable[i] = node->mod;
  return g_modFileTable;
}

void BuildArchiveIndex() {
  if (g_archiveIndexBuilt) return;
  // Set before the work, so a build that throws is not tried again.
  g_archiveIndexBuilt = true;
  g_archiveList = ArchiveSearchOrder(ArchiveListSetting(), LoadedModFileNames());
  const std::vector<std::string> folders = GroupMeshFolders(g_raceGroups);
  GroupFolderMatcher matcher;
  for (const std::string& path : g_archiveList) IndexArchiveEntries(ReadArchiveEntries(path), folders, matcher);
}

}  // namespace rmf
