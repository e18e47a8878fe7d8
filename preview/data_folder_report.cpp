/*
 * Compares the contents of Data with the load order and the archive lists, and gives each plugin
 * and archive a state in words. The plugin states are built first, because WhyNotLoaded searches
 * them for the plugins an archive is named after. Each archive on disk is then checked against the
 * rules that have it read; when none applies, the other archive lists are asked and after them the
 * plugins that are not active. Archives that the plugin's list names but the folder lacks come
 * last.
 */
#include "preview/data_folder_report.h"

#include <algorithm>
#include <filesystem>

#include "assets/archive_list.h"
#include "assets/asset_path.h"
#include "host/literals.h"
#include "mod_files/utf8.h"
#include "preview/companion_report.h"
#include "preview/report_values.h"

namespace rmf::preview {
namespace {

namespace fs = std::filesystem;

bool SameName(std::string_view a, std::string_view b) { return a.size() == b.size() && EqualIgnoringAsciiCase(a, b); }

// "Data\<name>", as the plugin's archive paths name a file.
std::string InData(const std::string& name) { return DescrambleLiteral(lit::kDataFolder) + "\\" + name; }

bool Contains(const std::vector<std::string>& paths, const std::string& path) {
  // The list entries are converted for display before the comparison but `path` is not, so callers
  // must pass text that is already in its shown form.
  return std::any_of(paths.begin(), paths.end(), [&](const std::string& p) { return SameName(GameText(p), path); });
}

std::vector<DataFileState> PluginStates(const mod_files::DataFolderListing& data,
                                        const mod_files::LoadOrderContents& contents) {
  std::vector<DataFileState> plugins;
  for (std::size_t i = 0; i < contents.files.size(); ++i) {
    const std::string name = GameText(contents.files[i].name);
    // WhyNotLoaded recognizes a loaded plugin by the word this state begins with, so the wording
    // is more than display text: a change here has to be made there too.
    plugins.push_back({name, contents.files[i].contributed ? "active at position " + std::to_string(i)
                                                           : "cannot load: " + WhyCannotLoad(contents, i)});
  }
  for (const mod_files::DataFile& file : data.modFiles) {
    const std::string name = file.name.Shown();
    // The search also covers the plugins this loop has added, so a name that differs only in case
    // from an earlier one gets no second line.
    const bool listed = std::any_of(plugins.begin(), plugins.end(),
                                    [&](const DataFileState& plugin) { return SameName(plugin.file, name); });
    if (!listed) plugins.push_back({name, "inactive: not in the plugin list"});
  }
  for (const std::string& name : data.unloadableNames)
    plugins.push_back(
        {name, "cannot load: its name holds characters outside Windows-1252, which the game cannot name"});
  return plugins;
}

// Why the plugin reads the archive at `path` ("Data\<name>"), each rule that has it read; empty
// when none does.
// Whether the archive `name` is one of the plugin `mod`'s own: its name starts with the plugin's
// name up to the last ".", as the plugin's file search asks.
bool IsOwnArchiveOf(const std::string& name, const std::string& mod) {
  // A name without a dot is used whole, since substr then gets npos as its length. "Armor.esp"
  // gives "Armor", which begins "Armor - Textures.bsa" and "ArmorPlus.bsa" alike: nothing is asked
  // of the character after the stem.
  const std::string stem = mod.substr(0, mod.rfind('.'));
  return name.size() >= stem.size() && SameName(std::string_view(name).substr(0, stem.size()), stem);
}

std::vector<std::string> RulesReading(const std::string& name, const std::vector<std::string>& listed,
                                      const mod_files::LoadOrderContents& contents) {
  std::vector<std::string> rules;
  if (Contains(listed, InData(name))) rules.push_back("named in sResourceArchiveList");
  // All matches are collected, not just the first: with A.esp and Ab.esp both loaded, "Ab.bsa" is
  // an own archive of each and gets two rules. A file that cannot load brings in no archive.
  for (const mod_files::LoadOrderFile& file : contents.files) {
    const std::string mod = GameText(file.name);
    if (file.contributed && IsOwnArchiveOf(name, mod))
      rules.push_back("the own archive of " + mod + " (its name starts with '" + mod.substr(0, mod.rfind('.')) + "')");
  }
  return rules;
}

// Why no rule reads the archive: the plugins in Data it is named after, which are not loaded.
std::string WhyNotLoaded(const std::string& name, const std::vector<DataFileState>& plugins) {
  std::vector<std::string> after;
  for (const DataFileState& plugin : plugins) {
    // "inactive" does not begin with "active", so the prefix test keeps both the inactive plugins
    // and those that cannot load.
    if (!plugin.state.starts_with("active") && IsOwnArchiveOf(name, plugin.file)) after.push_back(plugin.file);
  }
  if (after.empty()) return "not loaded: no archive list names it, and no loaded plugin's name begins its name";
  std::string files;
  for (const std::string& file : after) files += (files.empty() ? "" : ", ") + file;
  return "not loaded: no archive list names it, and the plugin it is named after (" + files + ") is not loaded";
}

std::string Joined(const std::vector<std::string>& parts, const char* between) {
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : between) + part;
  return text;
}

}  // namespace

DataFolderSection DescribeDataFolder(const mod_files::DataFolderListing& data,
                                     const mod_files::LoadOrderContents& contents,
                                     const std::optional<std::string>& archiveList,
                                     const std::vector<mod_files::OtherArchiveList>& otherLists,
                                     const std::vector<ArchiveRead>& read, bool setupRuns) {
  DataFolderSection section;
  section.plugins = PluginStates(data, contents);

  // Without a list value nothing counts as listed, and only a loaded plugin's name can have an
  // archive read.
  const std::vector<std::string> listed = archiveList ? SplitArchiveList(*archiveList) : std::vector<std::string>{};
  // Filled in step with otherLists, one entry for each: the search further down turns a position
  // in this vector into an index into otherLists.
  std::vector<std::vector<std::string>> otherListed;
  for (const mod_files::OtherArchiveList& list : otherLists) {
    otherListed.push_back(SplitArchiveList(list.value));
    section.otherArchiveLists.push_back(
        {list.setting,
         list.source,
         {},
         "the game reads this list too, the plugin does not: the meshes in its archives are not used for variants"});
    for (const std::string& path : otherListed.back())
      section.otherArchiveLists.back().archives.push_back(GameText(path));
  }

  std::vector<std::string> names;
  std::error_code error;
  // The error code replaces exceptions. A folder that is missing or cannot be opened gives no
  // names, and an error on the way ends the loop with the names read so far.
  for (fs::directory_iterator it(DescrambleLiteral(lit::kDataFolder), error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = mod_files::PathText(it->path().filename());
    const std::string extension = DescrambleLiteral(lit::kArchiveExtension);
    // Asks for a name longer than the extension, so a file called just by the extension is left
    // out and the subtraction cannot wrap below zero.
    if (name.size() > extension.size() &&
        SameName(std::string_view(name).substr(name.size() - extension.size()), extension))
      names.push_back(name);
  }
  // The order in which a directory is listed is unspecified; sorting gives the same report for the
  // same folder.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::vector<std::string> rules = RulesReading(name, listed, contents);
    std::string state;
    // The rules are found even when the setup does not run, so the state can tell what would be
    // read once it does. The branches below can then take it that the setup runs wherever a rule
    // applies.
    if (!rules.empty() && !setupRuns) {
      state = "not read: the setup does not run (once it does, the plugin reads it: " + Joined(rules, "; and ") + ")";
    } else if (!rules.empty()) {
      state = "read by the plugin: " + Joined(rules, "; and ");
      const auto result = std::find_if(
          read.begin(), read.end(), [&](const ArchiveRead& archive) { return SameName(archive.path, InData(name)); });
      // An archive without an entry in `read` gets no failure text; only an entry with a status
      // other than "read" adds one.
      if (result != read.end() && result->status != "read")
        state += "; but " + result->status + ": its meshes are not used";
    } else {
      // Stops at the first other list that names the archive, so the state mentions one setting
      // even if several lists name it.
      const auto other =
          std::find_if(otherListed.begin(), otherListed.end(),
                       [&](const std::vector<std::string>& list) { return Contains(list, InData(name)); });
      state = other != otherListed.end()
                  ? "not read by the plugin: named only in " + otherLists[other - otherListed.begin()].setting +
                        ", which the plugin does not read, so its meshes are not used"
                  : WhyNotLoaded(name, section.plugins);
    }
    section.archives.push_back({InData(name), std::move(state)});
  }
  // Named by the list the plugin reads, and not in Data.
  for (const std::string& path : listed) {
    const std::string shown = GameText(path);
    // The folder was listed without its subfolders, so an entry counts as present only if it names
    // a file directly in Data, apart from case.
    const bool there =
        std::any_of(names.begin(), names.end(), [&](const std::string& name) { return SameName(InData(name), shown); });
    if (!there) section.archives.push_back({shown, "named in sResourceArchiveList, not found in Data"});
  }
  return section;
}

}  // namespace rmf::preview
