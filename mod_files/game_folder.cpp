/*
 * Works out from a game folder and the player's setup which mod files load, in what order, and
 * which archive list applies. ReadGameFolder takes one reading of the folder, and the check and
 * both choices work from that reading. ChooseLoadOrder matches a plugin list against the Data
 * listing, reads file headers and lets ApplyLoadOrderRules place the files; ChooseArchiveList
 * looks in the player's INI, then in the game's defaults. A file the caller named that cannot be
 * read ends a choice through `error`, while lesser trouble is collected in `problems` and the
 * choice goes on.
 */
#include "mod_files/game_folder.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "assets/asset_path.h"
#include "mod_files/data_folder.h"
#include "mod_files/form_ids.h"
#include "mod_files/ini_value.h"
#include "mod_files/load_order_rules.h"
#include "mod_files/mod_list.h"
#include "mod_files/mod_file_reader.h"
#include "mod_files/text_decoding.h"
#include "mod_files/utf8.h"
#include "mod_files/windows1252.h"

namespace rmf::mod_files {
namespace {

namespace fs = std::filesystem;

// With the error_code overload, a path that cannot be examined counts as no file instead of
// throwing.
bool IsFile(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

std::optional<std::string> ReadWholeFile(const fs::path& path) {
  if (!IsFile(path)) return std::nullopt;
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream text;
  text << file.rdbuf();
  // Inserting an empty file sets the fail bit on `text`, not on `file`, so an empty file gives an
  // empty string and not nullopt.
  if (file.bad()) return std::nullopt;
  return text.str();
}

// A text file of the player's, decoded from the encoding it was saved in; none when unreadable.
std::optional<DecodedText> ReadTextFile(const fs::path& path) {
  const std::optional<std::string> bytes = ReadWholeFile(path);
  if (!bytes) return std::nullopt;
  return DecodeText(*bytes);
}

// The game keeps the player's files in the game folder instead of the standard folders when its
// INI there says so (the option as the load-order tools document it for the series; see
// docs/preview.md).
bool UsesGameFolderForPlayerFiles(const std::optional<DecodedText>& ownIni) {
  if (!ownIni) return false;
  // Only the exact value "0" moves the player's files here; a missing key or any other text leaves
  // them in the standard folders.
  const std::optional<std::string> value = IniValue(ownIni->utf8, "General", "bUseMyGamesDirectory");
  return value && *value == "0";
}

// A file the player's setup may hold, and how to name it in the report.
struct SetupFile {
  fs::path path;
  std::string label;
  const std::optional<DecodedText>* text = nullptr;  // when read already
};

// The first match wins: --plugins, --load-order, --profile, the game folder, then the local
// application data. Paths the caller gave are returned without a look at the disk, so that a
// missing one becomes an error in ChooseLoadOrder instead of silently giving way to another list.
// The last two places count only when the file is there.
std::optional<SetupFile> FindModList(const GameFolderContents& gameFolder, const SetupFiles& given,
                                     const StandardFolders& folders) {
  if (given.plugins) return SetupFile{*given.plugins, "plugins.txt given with --plugins: " + PathText(*given.plugins)};
  if (given.loadOrder)
    return SetupFile{*given.loadOrder, "load order given with --load-order: " + PathText(*given.loadOrder)};
  if (given.profile)
    return SetupFile{*given.profile / "plugins.txt",
                     "the profile's plugins.txt: " + PathText(*given.profile / "plugins.txt")};
  if (gameFolder.playerFilesInGameFolder && IsFile(gameFolder.path / "plugins.txt"))
    return SetupFile{gameFolder.path / "plugins.txt",
                     "plugins.txt in the game folder (its Skyrim.ini sets bUseMyGamesDirectory=0): " +
                         PathText(gameFolder.path / "plugins.txt")};
  if (folders.localAppData && IsFile(*folders.localAppData / "Skyrim" / "plugins.txt")) {
    const fs::path path = *folders.localAppData / "Skyrim" / "plugins.txt";
    return SetupFile{path, "the player's plugins.txt: " + PathText(path)};
  }
  return std::nullopt;
}

// The player's plugins in Data when no list says which are active: all of them, oldest first.
std::vector<const DataFile*> EveryModFileByTime(const DataFolderListing& listing) {
  std::vector<const DataFile*> files;
  for (const DataFile& file : listing.modFiles) files.push_back(&file);
  // The sort is stable, so files with equal times keep the listing's order by name. The pointers
  // refer to the listing, which must outlive them.
  std::stable_sort(files.begin(), files.end(),
                   [](const DataFile* a, const DataFile* b) { return a->modified < b->modified; });
  return files;
}

// The file as the list names it, with what its header says: whether it is a master, and its masters.
ActiveFile Active(const DataFile& file, const GameName& name, std::string listed) {
  const ModFileContents header = ReadModFile(file.path, ReadScope::kHeaderOnly, name.Bytes());
  // Takes `name` as the caller spells it, which may differ in letter case from the name on disk.
  // When the header cannot be read, the file stays active as a non-master without masters.
  ActiveFile active{name, false, {}, std::move(listed)};
  if (header.header) {
    active.master = IsMasterFile(*header.header);
    for (const std::string& master : header.header->masters) active.masters.push_back(GameName::FromBytes(master));
  }
  return active;
}

bool AnyNamed(const std::vector<ActiveFile>& files, const GameName& name) {
  return std::any_of(files.begin(), files.end(), [&](const ActiveFile& file) { return file.name.SameAs(name); });
}

// The list's names that Data holds, as active files; the others noted as left out.
std::vector<ActiveFile> ListedFiles(const ModList& list, const std::string& listName, const DataFolderListing& listing,
                                    std::vector<std::string>& problems) {
  // Keeps the list's order, and a name listed twice gives two entries here.
  std::vector<ActiveFile> files;
  for (const ListedName& listed : list.names) {
    const DataFile* file = FindModFile(listing, listed.name);
    const std::string where = "line " + std::to_string(listed.line) + " of " + listName;
    if (file == nullptr) {
      problems.push_back(listed.name.Shown() + " (" + where + "): not in Data; left out, as the game leaves it out");
      continue;
    }
    files.push_back(Active(*file, listed.name, "listed on " + where));
  }
  return files;
}

}  // namespace

GameFolderContents ReadGameFolder(const fs::path& gameFolder) {
  std::optional<DecodedText> ownIni = ReadTextFile(gameFolder / "Skyrim.ini");
  // Must be worked out before `ownIni` is moved into the result below. Without a readable
  // Skyrim.ini in the game folder it is false.
  const bool playerFilesHere = UsesGameFolderForPlayerFiles(ownIni);
  return GameFolderContents{gameFolder, ListModFiles(gameFolder / "Data"), std::move(ownIni), playerFilesHere};
}

// Returns the first complaint as a message, or nullopt when the folder will do. The tests run from
// the outside in, so each message can take the earlier ones as passed.
std::optional<std::string> CheckGameFolder(const GameFolderContents& read, std::string_view typed) {
  const fs::path& gameFolder = read.path;
  const std::string shown = "'" + EscapeControls(typed) + "'";
  std::error_code error;
  const fs::file_status status = fs::status(gameFolder, error);
  // A status that cannot be determined also counts as not existing, so a folder the system refuses
  // to examine gets this message too.
  if (!fs::exists(status)) return "no such folder: " + shown;
  if (!fs::is_directory(status)) return shown + " is a file, not a game folder: give the folder that holds Data";
  if (!fs::is_directory(gameFolder / "Data", error)) {
    // Reached only when there is no Data folder inside. The second test recognizes a Data folder
    // under another name by the game's master lying directly in it.
    const bool isData =
        EqualIgnoringAsciiCase(PathText(gameFolder.filename()), "Data") || IsFile(gameFolder / kGameMaster.Utf8());
    if (isData)
      return shown + " is itself a Data folder: give the game folder that holds it, " +
             PathText(gameFolder.parent_path());
    return shown + " has no Data folder: give the game folder, the one that holds Data and TESV.exe";
  }
  if (FindModFile(read.data, kGameMaster) == nullptr)
    return shown + " has no " + kGameMaster.Utf8() + " in Data: the game cannot start without it";
  return std::nullopt;
}

// An unreadable list sets `error` and gives an empty choice; finding no list at all is no error
// but an assumption the choice states. Listed names that Data lacks go to `problems`, and the rest
// pass through the load-order rules.
LoadOrderChoice ChooseLoadOrder(const GameFolderContents& gameFolder, const SetupFiles& given,
                                const StandardFolders& folders, std::string& error) {
  const DataFolderListing& listing = gameFolder.data;
  LoadOrderChoice choice;
  std::vector<ActiveFile> listed;
  if (const std::optional<SetupFile> list = FindModList(gameFolder, given, folders)) {
    const std::optional<std::string> bytes = ReadWholeFile(list->path);
    if (!bytes) {
      error = "cannot read the plugin list " + PathText(list->path);
      return {};
    }
    const std::string listName = PathText(list->path.filename());
    // Has to mirror the precedence in FindModList: when both options are given, --plugins supplies
    // the list and this must be false.
    const bool toolsList = given.loadOrder && !given.plugins;
    ModList names = ParseModList(*bytes, listName, !toolsList);
    choice.source = list->label + " (" + names.encoding + ")";
    if (toolsList) choice.source += "; the game never reads this file: every file it names is previewed as active";
    // Moved before ListedFiles appends its own, so the parser's problems come first. Only this
    // member is moved; `names.names` is still needed on the next line.
    choice.problems = std::move(names.problems);
    listed = ListedFiles(names, listName, listing, choice.problems);
  } else {
    choice.source = "no plugin list found";
    choice.assumption =
        "no plugins.txt found (give it with --plugins or --profile): every mod file in Data is "
        "previewed as active, in the order of their modification times";
    for (const DataFile* file : EveryModFileByTime(listing)) listed.push_back(Active(*file, file->name, "in Data"));
    // Reported only when no list was found, because then everything in Data is meant to be active.
    // The names were escaped by ListModFiles.
    for (const std::string& name : listing.unloadableNames)
      choice.problems.push_back("Data\\" + name +
                                ": a name outside Windows-1252, which the game cannot load; left out");
  }

  // The game's master loads whether listed or not; Update.esm loads whenever it is in Data.
  if (const DataFile* game = FindModFile(listing, kGameMaster); game && !AnyNamed(listed, kGameMaster))
    listed.insert(listed.begin(), Active(*game, game->name, "not listed"));
  // Holds Update.esm at most, and only when it is in Data but not listed. It is passed apart from
  // the listed files because no list gives it a place.
  std::vector<ActiveFile> unlistedUpdate;
  if (const DataFile* update = FindModFile(listing, kUpdateMaster); update && !AnyNamed(listed, kUpdateMaster))
    unlistedUpdate.push_back(Active(*update, update->name, ""));

  for (PlacedFile& placed : ApplyLoadOrderRules(listed, unlistedUpdate)) {
    // The dereference relies on ApplyLoadOrderRules returning only names it was given: each of
    // those was found in this same listing.
    DataFile file = *FindModFile(listing, placed.name);
    // The entry keeps the path and time from the listing but takes the spelling of the placed
    // name, moved only after the lookup has used it.
    file.name = std::move(placed.name);
    choice.files.push_back({std::move(file), placed.master, std::move(placed.why)});
  }
  // Only reports, and removes nothing from `choice.files`. With 256 files the last has index 255,
  // for which MakeFormIdMap leaves the position empty.
  if (choice.files.size() > kMaxLoadOrderPositions)
    choice.problems.push_back(std::to_string(choice.files.size()) + " active files: the game numbers at most " +
                              std::to_string(kMaxLoadOrderPositions) +
                              " and misbehaves beyond; the files past that are not loaded");
  return choice;
}

namespace {

constexpr char kArchiveSection[] = "Archive";
constexpr char kArchiveKey[] = "sResourceArchiveList";

// Tells three cases apart: an unread file (`read` false), a file without the setting (`read` true,
// no value), and a file with it. The fallback messages depend on the difference.
struct IniSetting {
  bool read = false;  // the file could be read
  std::optional<GameName> value;
};

// The setting in one INI file (none: unreadable), as the game reads it.
IniSetting ArchiveSettingIn(const std::optional<DecodedText>& text, const std::string& label,
                            std::vector<std::string>& problems) {
  if (!text) return {};
  const std::optional<std::string> value = IniValue(text->utf8, kArchiveSection, kArchiveKey);
  if (!value) return {true, std::nullopt};
  const std::string shown = label + ": " + kArchiveKey + " '" + EscapeControls(*value) + "'";
  // FromUtf8 gives nothing when the code page cannot hold the value; the name as the game would
  // read it then stands in, so the choice still has a value.
  const std::optional<GameName> exact = GameName::FromUtf8(*value);
  GameName forGame = exact ? *exact : GameName::AsGameReads(*value);
  // The second case needs a value beyond ASCII. An é saved in UTF-8 is the bytes C3 A9, while
  // Windows-1252 has the single byte E9, so the bytes differ and the message shows the misread
  // form "Ã©". A plain ASCII value has the same bytes in both and passes silently.
  if (!exact)
    problems.push_back(shown +
                       " holds characters outside Windows-1252, which the game reads as '?': it cannot "
                       "open an archive of that name");
  else if (text->encoding == TextEncoding::kUtf8 && !text->byteOrderMark && forGame.Bytes() != *value)
    problems.push_back(
        shown + ": the file is saved in UTF-8, which Windows' INI reading takes as Windows-1252 text ('" +
        GameName::FromBytes(*value).Utf8() + "'); previewed as written: save the file in Windows-1252 (ANSI)");
  return {true, std::move(forGame)};
}

// An INI given with --ini is returned unchecked, so that the caller can report it as unreadable. A
// profile without its own Skyrim.ini falls through to the next place.
std::optional<SetupFile> FindPlayerIni(const GameFolderContents& gameFolder, const SetupFiles& given,
                                       const StandardFolders& folders) {
  if (given.ini) return SetupFile{*given.ini, "the INI given with --ini, " + PathText(*given.ini)};
  if (given.profile && IsFile(*given.profile / "Skyrim.ini"))
    return SetupFile{*given.profile / "Skyrim.ini",
                     "the profile's Skyrim.ini, " + PathText(*given.profile / "Skyrim.ini")};
  // No test for the file is needed, since the flag is set only when this INI was read. Its text is
  // passed by pointer into `gameFolder`, which spares a second read but requires `gameFolder` to
  // outlive the result.
  if (gameFolder.playerFilesInGameFolder)
    return SetupFile{gameFolder.path / "Skyrim.ini",
                     "Skyrim.ini in the game folder, " + PathText(gameFolder.path / "Skyrim.ini"), &gameFolder.ownIni};
  if (folders.documents) {
    const fs::path path = *folders.documents / "My Games" / "Skyrim" / "Skyrim.ini";
    if (IsFile(path)) return SetupFile{path, "the player's Skyrim.ini, " + PathText(path)};
  }
  return std::nullopt;
}

// The first list, which the plugin reads.
ArchiveListChoice ChooseFirstArchiveList(const GameFolderContents& gameFolder, const SetupFiles& given,
                                         const StandardFolders& folders, std::string& error) {
  ArchiveListChoice choice;
  // Records why the player's INI did not decide, for use in `source` when the defaults are
  // consulted.
  std::string playerNote = "no Skyrim.ini found where the game keeps it";
  if (const std::optional<SetupFile> ini = FindPlayerIni(gameFolder, given, folders)) {
    IniSetting setting =
        ArchiveSettingIn(ini->text != nullptr ? *ini->text : ReadTextFile(ini->path), ini->label, choice.problems);
    // Only an INI the caller named is fatal when unreadable. One found by searching falls back to
    // the defaults, with the reason kept in `playerNote`.
    if (!setting.read && given.ini) {
      error = "cannot read the INI file " + PathText(ini->path);
      return {};
    }
    // A value here ends the search, so Skyrim_default.ini is not even read.
    if (setting.value) {
      choice.value = std::move(setting.value);
      choice.source = ini->label;
      return choice;
    }
    playerNote = ini->label + (setting.read ? " has no [Archive] sResourceArchiveList" : " cannot be read");
  }
  const fs::path defaults = gameFolder.path / "Skyrim_default.ini";
  const std::string defaultsLabel = "Skyrim_default.ini in the game folder, " + PathText(defaults);
  // Problems from the player's INI stay in `choice.problems`, and those of the defaults are added
  // after them.
  IniSetting setting = ArchiveSettingIn(ReadTextFile(defaults), defaultsLabel, choice.problems);
  choice.value = std::move(setting.value);
  // An absent value is a valid outcome, not an error: `source` then says why each of the two files
  // gave none.
  choice.source = choice.value ? "the game's built-in default, as " + defaultsLabel + " carries it (" + playerNote + ")"
                               : "absent: " + playerNote + ", and " +
                                     (setting.read ? defaultsLabel + " has no [Archive] sResourceArchiveList"
                                                   : std::string("no Skyrim_default.ini in the game folder"));
  return choice;
}

// The game reads a second archive list as well (the community's documentation of its INI files;
// unchecked here), by the same rule as the first: the player's INI, else the built-in default.
std::vector<OtherArchiveList> OtherArchiveLists(const std::optional<DecodedText>& playerIni,
                                                const std::string& playerLabel,
                                                const std::optional<DecodedText>& defaults,
                                                const std::string& defaultsLabel) {
  constexpr char kSecondKey[] = "sResourceArchiveList2";
  // Pairs of pointers keep the decoded texts from being copied. The player's INI stands first
  // because the first file with the key wins, so the result has one entry at most.
  for (const auto& [text, label] : {std::pair(&playerIni, &playerLabel), std::pair(&defaults, &defaultsLabel)}) {
    if (!*text) continue;
    if (std::optional<std::string> value = IniValue((*text)->utf8, kArchiveSection, kSecondKey))
      return {OtherArchiveList{kSecondKey, *label, std::move(*value)}};
  }
  return {};
}

}  // namespace

// The two lists fall back independently: the first may come from the defaults while the second
// comes from the player's INI, or the other way round.
ArchiveListChoice ChooseArchiveList(const GameFolderContents& gameFolder, const SetupFiles& given,
                                    const StandardFolders& folders, std::string& error) {
  ArchiveListChoice choice = ChooseFirstArchiveList(gameFolder, given, folders, error);
  // `error` must be empty on entry, as nothing here clears it: an old message would end the call
  // before the second list is looked up.
  if (!error.empty()) return choice;
  const std::optional<SetupFile> ini = FindPlayerIni(gameFolder, given, folders);
  // The INI is found and read again because the first choice returns only its result. Problems are
  // not reported twice, since OtherArchiveLists adds none.
  const std::optional<DecodedText> playerText =
      !ini ? std::nullopt : (ini->text != nullptr ? *ini->text : ReadTextFile(ini->path));
  const fs::path defaults = gameFolder.path / "Skyrim_default.ini";
  // The empty label is never shown: without an INI the player's text is empty too, and the loop
  // skips that pair.
  choice.otherLists = OtherArchiveLists(playerText, ini ? ini->label : "", ReadTextFile(defaults),
                                        "Skyrim_default.ini in the game folder, " + PathText(defaults));
  return choice;
}

}  // namespace rmf::mod_files
