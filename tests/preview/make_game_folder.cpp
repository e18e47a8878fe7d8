// Writes the game folders the preview's end-to-end tests read: <out>/good, a small family load
// order with every case the report explains (companions as mod files, directive blocks with
// ignored parts and warnings, meshes loose and in archives, a plugins.txt and an INI);
// <out>/no-race-companion, <out>/unloadable-race-companion and <out>/empty-list, on which the plugin
// makes nothing; <out>/accounting, with what the game reads and the plugin does not; <out>/damaged, the same with a
// damaged plugin and a damaged archive added; <out>/reasons, where every reason and warning of the report is raised; a
// folder whose own name holds CJK and accented letters, with a mod manager's profile (a plugins.txt that orders and
// activates files unlike their dates, a UTF-16 INI), a false-flagged .esp, an unflagged .esm, an unlisted Update.esm
// and non-ASCII plugin and archive names; and the folders of the wrong-input cases (one without Data, one without
// Skyrim.esm).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive_writer/archive_writer.h"
#include "scenario/directory_link.h"
#include "testsupport/mod_file_writer.h"

namespace {

namespace fs = std::filesystem;
using namespace rmf::testsupport;

constexpr std::uint32_t kMasterFlag = 0x1;

void Write(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void WriteText(const fs::path& path, const std::string& text) {
  Write(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

ModFileBytes ModFile(const HeaderFields& header, std::initializer_list<ModFileBytes> groups) {
  ModFileBytes bytes = HeaderRecord(header);
  for (const ModFileBytes& group : groups) Append(bytes, group);
  return bytes;
}

// The game's master: two base races and an armor whose first addon the plugin varies (its second
// has no primary race, so it is not).
ModFileBytes GameMaster() {
  AddonFields cuirass;
  cuirass.formId = 0x00000A01;
  cuirass.editorId = "NordCuirassAA";
  cuirass.primaryRace = 0x00013741;
  cuirass.models = {"armor\\cuirass_0.nif", "armor\\cuirass_f_0.nif", "armor\\cuirass_1.nif", "armor\\cuirass_f_1.nif"};
  cuirass.dnam = {0, 0, 0x02, 0x02};  // both sexes come as _0/_1 pairs
  AddonFields noRace;
  noRace.formId = 0x00000A02;
  noRace.editorId = "NoRaceAA";
  noRace.models = {"armor\\other.nif", "", "", ""};
  return ModFile({.flags = kMasterFlag, .description = "The game's master"},
                 {Group("RACE", Join({RaceRecord(0x00013741, "NordRace", 0x1, {}),
                                      RaceRecord(0x00013740, "ImperialRace", 0x1, {})})),
                  Group("ARMO", ArmorRecord(0x00000B01, "NordCuirass", {0x00000A01, 0x00000A02})),
                  Group("ARMA", Join({ArmorAddonRecord(cuirass), ArmorAddonRecord(noRace)}))});
}

ModFileBytes KeywordCompanion() {
  // Own forms carry file index 1 (after the one master).
  return ModFile({.flags = kMasterFlag, .masters = {"Skyrim.esm"}},
                 {Group("KYWD", Join({KeywordRecord(0x01001D8A, "RMF_NordKeyword"),
                                      KeywordRecord(0x01001D8B, "RMF_ImperialKeyword")})),
                  Group("FLST", FormListRecord(0x01000D62, "RMF_WatchedList", {}))});
}

// Description bytes in Windows-1252: curly quotes (0x93, 0x94) and an e acute (0xE9), with a
// markup character that the HTML page must escape.
const std::string kRaceDescription =
    "Petites races \x93s\xE9lectionn\xE9"
    "es\x94 <b>&</b>\r\n"
    "[##Small|small\\m|small\\f|||2F9B,##]\r\n"
    "[##Tiny|Tiny/M|..\\evil|Small|Nope|FCB1,zz,801,ABCDEF,##]\r\n"
    "[##Empty|empty|empty|||##]\r\n"
    "[##Caps|Caps\\m|Caps\\f|||2F9B,##]";

ModFileBytes RaceCompanion() {
  // File indexes: 0 Skyrim.esm, 1 the keyword companion, 2 this file.
  return ModFile({.description = kRaceDescription, .masters = {"Skyrim.esm", "RMF_Race_Keywords.esm"}},
                 {Group("KYWD", KeywordRecord(0x02000801, "RMF_NotARace")),
                  Group("RACE", Join({RaceRecord(0x02002F9B, "RMF_SmallNord", 0, {0x01001D8A}),
                                      RaceRecord(0x0200FCB1, "RMF_SmallImperial", 0, {0x01001D8B})})),
                  Group("FLST", FormListRecord(0x0200AD6B, "RMF_RaceList0", {0x02002F9B, 0x0200FCB1}))});
}

// A later family mod redefines a group so that two fallbacks point at each other.
ModFileBytes ExtraFamilyMod() {
  return ModFile(
      {.description = "[##Loop|loop|loop|||##][##Knot|knot|knot|Loop|Loop|##][##Loop|loop|loop|Knot|Knot|##]",
       .masters = {"Skyrim.esm"}},
      {});
}

ModFileBytes AddonCompanion() {
  return ModFile({.masters = {"Skyrim.esm"}}, {Group("FLST", FormListRecord(0x010A8033, "RMF_AddonList0", {}))});
}

// The game's master and the three companions, into `data`.
void WriteGameMasterAndCompanions(const fs::path& data) {
  Write(data / "Skyrim.esm", GameMaster());
  Write(data / "RMF_Race_Keywords.esm", KeywordCompanion());
  Write(data / "RMFRace.esp", RaceCompanion());
  Write(data / "RMFAdd.esp", AddonCompanion());
}

void WriteGood(const fs::path& game) {
  const fs::path data = game / "Data";
  WriteGameMasterAndCompanions(data);
  Write(data / "rmfExtra.esp", ExtraFamilyMod());
  // Not in the load-order file: never read.
  WriteText(data / "Unlisted.esp", "not a plugin");
  WriteText(data / "meshes/small/m/armor/cuirass_0.nif", "mesh");
  // A folder written with capital letters: its loose mesh is found, its archived one is not.
  WriteText(data / "meshes/caps/m/armor/cuirass_0.nif", "mesh");
  // Found by its name (the race companion's archive), then by the INI's list.
  Write(data / "RMFRace.bsa", WriteArchive({{"meshes\\small\\f\\armor", {"cuirass_f_1.nif"}}}));
  Write(data / "Extra.bsa", WriteArchive({{"meshes\\small\\m\\armor", {"cuirass_1.nif"}},
                                          {"meshes\\caps\\f\\armor", {"cuirass_f_0.nif"}}}));
  WriteText(game / "plugins.txt",
            "# This file is used by Skyrim to keep track of your downloaded content.\r\nSkyrim.esm\r\n"
            "RMF_Race_Keywords.esm\r\n\r\nRMFRace.esp\r\nrmfExtra.esp\r\nRMFAdd.esp\r\n");
  // The INI given on the command line wins over the game folder's own.
  WriteText(game / "custom.ini", "[General]\r\nsLanguage=ENGLISH\r\n[Archive]\r\nsResourceArchiveList=Extra.bsa\r\n");
  WriteText(game / "Skyrim.ini", "[Archive]\r\nsResourceArchiveList=Wrong.bsa\r\n");
}

void WriteDamaged(const fs::path& game) {
  WriteGood(game);
  const fs::path data = game / "Data";
  // A header record whose size runs past the end of the file.
  ModFileBytes broken = HeaderRecord({.description = "broken"});
  broken.resize(broken.size() - 6);
  Write(data / "rmfBroken.esp", broken);
  // An archive cut short inside its directory.
  std::vector<std::uint8_t> archive = WriteArchive({{"meshes\\small\\m", {"broken.nif"}}});
  archive.resize(40);
  Write(data / "Broken.bsa", archive);
  WriteText(game / "plugins.txt",
            "Skyrim.esm\nRMF_Race_Keywords.esm\nRMFRace.esp\nrmfExtra.esp\nRMFAdd.esp\n"
            "rmfGone.esp\nrmfBroken.esp\n");
  WriteText(game / "custom.ini", "[Archive]\nsResourceArchiveList=Extra.bsa, Broken.bsa\n");
}

// The good folder with one thing changed that keeps the plugin from making anything: the race
// companion left out of the list; the race companion naming a master that is not loaded (the game
// cannot load it); an empty plugins.txt.
void WriteWithoutRaceCompanion(const fs::path& game) {
  WriteGood(game);
  WriteText(game / "plugins.txt", "Skyrim.esm\r\nRMF_Race_Keywords.esm\r\nrmfExtra.esp\r\nRMFAdd.esp\r\n");
}

void WriteUnloadableRaceCompanion(const fs::path& game) {
  WriteGood(game);
  Write(game / "Data" / "RMFRace.esp",
        ModFile({.description = kRaceDescription, .masters = {"Skyrim.esm", "RMF_Race_Keywords.esm", "RMFGone.esm"}},
                {Group("RACE", RaceRecord(0x03002F9B, "RMF_SmallNord", 0, {0x01001D8A}))}));
}

void WriteEmptyList(const fs::path& game) {
  WriteGood(game);
  WriteText(game / "plugins.txt", "");
}

// The good folder with everything the game reads that the plugin does not: an inactive plugin (a
// race mod renamed), an archive no rule loads, one named only in sResourceArchiveList2, one that two
// rules name (the list, and Skyrim.esm's name), one the list names that Data lacks, a folder named
// like an archive, and a readme below a group folder.
void WriteAccounting(const fs::path& game) {
  WriteGood(game);
  const fs::path data = game / "Data";
  Write(data / "Beasts.esp.bak", ModFile({.masters = {"Skyrim.esm"}}, {}));
  Write(data / "Beasts.esp", ModFile({.description = "[##Beast|beast|beast|||##]", .masters = {"Skyrim.esm"}}, {}));
  Write(data / "Unused.bsa", WriteArchive({{"meshes\\small\\f\\armor", {"cuirass_f_0.nif"}}}));
  Write(data / "Second.bsa", WriteArchive({{"meshes\\small\\f\\armor", {"cuirass_f_0.nif"}}}));
  Write(data / "Skyrim - Meshes.bsa", WriteArchive({{"meshes\\armor", {"cuirass_0.nif"}}}));
  fs::create_directories(data / "Folder.bsa");
  WriteText(data / "meshes/small/f/readme.txt", "not a mesh");
  WriteText(game / "custom.ini",
            "[Archive]\r\nsResourceArchiveList=Skyrim - Meshes.bsa, Extra.bsa, Gone.bsa, Folder.bsa\r\n"
            "sResourceArchiveList2=Second.bsa\r\n");
}

fs::path U8(std::string_view utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

// The INI as a text editor saves "Unicode": UTF-16, little-endian, with a byte-order mark.
std::vector<std::uint8_t> Utf16WithMark(std::u16string_view text) {
  std::vector<std::uint8_t> bytes{0xFF, 0xFE};
  for (const char16_t unit : text) {
    bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  return bytes;
}

// The folder name of the game whose names are not ASCII (what the test looks for).
constexpr std::string_view kNamesGame = "\xE5\x90\x8D\xE5\x89\x8D \xC3\x9Cn\xC3\xAF";  // "名前 Ünï"
constexpr std::string_view kUberModFile =
    "rmf\xC3\x9C"
    "berR\xC3\xBC"
    "stung.esp";  // "rmfÜberRüstung.esp"

void WriteNames(const fs::path& game) {
  const fs::path data = game / "Data";
  WriteGameMasterAndCompanions(data);
  // Loaded though unlisted, after the other masters.
  Write(data / "Update.esm", ModFile({.flags = kMasterFlag, .masters = {"Skyrim.esm"}}, {}));
  // A master by its flag whatever its extension, and an .esm that is none.
  Write(data / "False.esp", ModFile({.flags = kMasterFlag, .masters = {"Skyrim.esm"}}, {}));
  Write(data / "Unflagged.esm", ModFile({.masters = {"Skyrim.esm"}}, {}));
  // In Data, newest of all, but not in the list: inactive.
  Write(data / "Inactive.esp",
        ModFile({.description = "[##Inactive|inactive|inactive|||##]", .masters = {"Skyrim.esm"}}, {}));
  // A family mod named in Windows-1252 letters outside ASCII, whose group's meshes lie in an archive
  // named likewise, listed in the INI.
  Write(data / U8(kUberModFile),
        ModFile({.description = "[##Uber|uber\\m|uber\\f|||##]", .masters = {"Skyrim.esm"}}, {}));
  Write(data / U8("\xC3\x8Bxtra.bsa"), WriteArchive({{"meshes\\uber\\m\\armor", {"cuirass_1.nif"}}}));
  const fs::path profile = game / "profile";
  WriteText(profile / "plugins.txt",
            "Skyrim.esm\r\nUnflagged.esm\r\nRMF_Race_Keywords.esm\r\nRMFRace.esp\r\nFalse.esp\r\n"
            "rmf\xDC"
            "berR\xFC"
            "stung.esp\r\nRMFAdd.esp\r\n");
  Write(profile / "Skyrim.ini", Utf16WithMark(u"[General]\r\nsLanguage=ENGLISH\r\n[Archive]\r\n"
                                              u"sResourceArchiveList=\u00CBxtra.bsa\r\n"));
  // Without the profile the game folder's default would name another archive.
  WriteText(game / "Skyrim_default.ini", "[Archive]\r\nsResourceArchiveList=Default.bsa\r\n");
}

// The folders the wrong-input cases are pointed at.
void WriteWrongInputs(const fs::path& out) {
  WriteText(out / "no-data" / "TESV.txt", "a game folder without Data");
  Write(out / "no-game-master" / "Data" / "Other.esp", ModFile({}, {}));
}

// A game folder where every reason and warning the report gives is raised once, beside a case
// that does not raise it (most of those are in the good folder).
ModFileBytes ReasonsMaster() {
  const auto addon = [](std::uint32_t formId, const char* editorId, std::uint32_t primaryRace,
                        std::vector<std::uint32_t> additional = {}) {
    AddonFields fields;
    fields.formId = formId;
    fields.editorId = editorId;
    fields.primaryRace = primaryRace;
    fields.additionalRaces = std::move(additional);
    // The female first-person model is absent: the report shows "(none)".
    fields.models = {"armor\\cuirass_0.nif", "armor\\cuirass_f_0.nif", "armor\\cuirass_1.nif", ""};
    return ArmorAddonRecord(fields);
  };
  return ModFile(
      {.flags = kMasterFlag, .description = "The game's master"},
      {Group("KYWD", KeywordRecord(0x00000C01, "NotARaceKeyword")),
       Group("RACE", Join({RaceRecord(0x00013741, "NordRace", 0x1, {}), RaceRecord(0x00013740, "ImperialRace", 0x1, {}),
                           RaceRecord(0x00013742, "ChildRace", 0x0, {})})),
       Group(
           "ARMO",
           Join({// Eligible, no primary race, an unplayable race, a keyword as race, a
                 // keyword as addon.
                 ArmorRecord(0x00000B01, "MixedCuirass", {0x00000A01, 0x00000A02, 0x00000A03, 0x00000A04, 0x00000C01}),
                 ArmorRecord(0x00000B02, "NoAddonArmor", {}), ArmorRecord(0x00000B03, "ChildArmor", {0x00000A03}),
                 ArmorRecord(0x00000B04, "ImperialHelmet", {0x00000A05})})),
       Group("ARMA", Join({addon(0x00000A01, "NordAA", 0x00013741, {0x00013740}), addon(0x00000A02, "NoRaceAA", 0),
                           addon(0x00000A03, "ChildAA", 0x00013742), addon(0x00000A04, "KeywordRaceAA", 0x00000C01),
                           addon(0x00000A05, "ImperialAA", 0x00013740)}))});
}

// Blocks for each warning: a folder ending in a separator, one that matches archived meshes only
// as the start of a longer name, one with no mesh, one that leaves the mesh folder (an empty one
// does not warn), one holding a directory link. RMF_Twin has two keywords that both stand for a
// race of NordAA, so its variant lists it twice; RMF_Orphan stands for no base race; RMF_Gone is
// named only in a block that a later one of the same name replaces.
const std::string kReasonsDescription =
    "[##Small|small|small|||2F9B,FCB1,FCB3,FCB5,##]"
    "[##Gone|gone|gone|||FCB7,##][##Gone|gone|gone|||##]"
    "[##Slash|slash\\|small|||##][##Pre|pre|small|||##][##Bare|bare||||##]"
    "[##Evil|..\\evil|small|||##][##Linked|linked|small|||##]";

ModFileBytes ReasonsRaceCompanion() {
  return ModFile({.description = kReasonsDescription, .masters = {"Skyrim.esm", "RMF_Race_Keywords.esm"}},
                 {Group("RACE", Join({RaceRecord(0x02002F9B, "RMF_SmallNord", 0, {0x01001D8A}),
                                      RaceRecord(0x0200FCB1, "RMF_SmallImperial", 0, {0x01001D8B}),
                                      RaceRecord(0x0200FCB3, "RMF_Twin", 0, {0x01001D8A, 0x01001D8B}),
                                      RaceRecord(0x0200FCB5, "RMF_Orphan", 0, {}),
                                      RaceRecord(0x0200FCB7, "RMF_Gone", 0, {0x01001D8A})}))});
}

void WriteReasons(const fs::path& game) {
  const fs::path data = game / "Data";
  Write(data / "Skyrim.esm", ReasonsMaster());
  Write(data / "RMF_Race_Keywords.esm", KeywordCompanion());
  Write(data / "RMFRace.esp", ReasonsRaceCompanion());
  // A family file whose block is never closed, and a file outside the family with a block.
  Write(data / "rmfOpen.esp",
        ModFile({.description = "[##Open|open|open|||##]\r\n[##Unclosed|open|open|||", .masters = {"Skyrim.esm"}}, {}));
  Write(data / "Outsider.esp", ModFile({.description = "[##Outside|small|small|||##]", .masters = {"Skyrim.esm"}}, {}));
  WriteText(data / "meshes/small/armor/cuirass_0.nif", "mesh");
  WriteText(data / "meshes/slash/armor/cuirass_0.nif", "mesh");
  WriteText(data / "meshes/linked/armor/cuirass_0.nif", "mesh");
  // The link's target lies outside the game folder, so that listing the folder does not depend on
  // whether a lister follows links.
  fs::create_directories(game.parent_path() / "elsewhere");
  rmf::sim::MakeDirectoryLink(fs::absolute(data / "meshes/linked/more"),
                              fs::absolute(game.parent_path() / "elsewhere"));
  Write(data / "RMFRace.bsa", WriteArchive({{"meshes\\small\\armor", {"cuirass_1.nif"}},
                                            {"meshes\\slash\\armor", {"cuirass_1.nif"}},
                                            {"meshes\\prefixed\\armor", {"cuirass_0.nif"}}}));
  WriteText(game / "plugins.txt", "Skyrim.esm\nRMF_Race_Keywords.esm\nRMFRace.esp\nrmfOpen.esp\nOutsider.esp\n");
  // No archive list: only the race companion's own archive is read.
  WriteText(game / "custom.ini", "[General]\nsLanguage=ENGLISH\n");
}

// Every file below `folder` with its size, one a line, sorted: the test compares it after the
// preview ran, which must have written nothing there.
void WriteListing(const fs::path& folder, const fs::path& listing) {
  std::vector<std::string> lines;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) {
      const std::u8string relative = fs::relative(entry.path(), folder).generic_u8string();
      lines.push_back(std::string(relative.begin(), relative.end()) + " " + std::to_string(entry.file_size()));
    }
  }
  std::sort(lines.begin(), lines.end());
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  WriteText(listing, text);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_game_folder OUTPUT_FOLDER\n");
    return 2;
  }
  const fs::path out = argv[1];
  // The last run's folder holds a directory link, which a plain remove_all cannot take away under Wine.
  if (!rmf::sim::RemoveFolderWithLinks(out)) {
    std::fprintf(stderr, "make_game_folder: cannot remove the last run's %s\n", out.string().c_str());
    return 1;
  }
  WriteGood(out / "good");
  WriteWithoutRaceCompanion(out / "no-race-companion");
  WriteUnloadableRaceCompanion(out / "unloadable-race-companion");
  WriteEmptyList(out / "empty-list");
  WriteAccounting(out / "accounting");
  WriteDamaged(out / "damaged");
  WriteReasons(out / "reasons");
  WriteNames(out / U8(kNamesGame));
  WriteWrongInputs(out);
  for (const char* game : {"good", "damaged", "reasons"})
    WriteListing(out / game, out / (std::string(game) + ".files"));
  WriteListing(out / U8(kNamesGame), out / "names.files");
  return 0;
}
