/*
 * Runs the plugin's own parser over the file descriptions of the load order and turns what it
 * reports into the directives section. A BlockRecorder supplies the callbacks for blocks: `block`
 * opens a record, the following ones add races and ignored parts, and `stored` completes it.
 * ReadDirectives adds the callbacks for files, which hand the finished blocks to the file they
 * came from. Group summaries and fallback cycles are read from the group map after the parse, so
 * they show the final definitions, while the blocks show each one as it was read.
 */
#include "preview/directive_report.h"

#include <algorithm>
#include <array>
#include <set>
#include <utility>

#include "host/literals.h"
#include "host/model_slot.h"
#include "mod_files/form_ids.h"
#include "mod_files/game_name.h"
#include "preview/companion_report.h"
#include "preview/group_races.h"
#include "preview/report_values.h"
#include "setup/directive_parser.h"
#include "setup/race_group.h"

namespace rmf::preview {
namespace {

// Indexed by Sex, so the order must follow the values of kMale and kFemale.
const char* const kSexNames[] = {"male", "female"};

// An empty text stands for no fallback group.
std::string FallbackName(const RaceGroup* fallback) { return fallback != nullptr ? GameText(fallback->name) : ""; }

// The placeholder is the plugin's own text, not the author's: it is shown as no folder.
std::optional<std::string> FolderValue(const std::string& folder) {
  return folder == kPlaceholderFolder ? std::nullopt : std::optional(GameText(folder));
}

// The races come ready made because the two callers have different sources: a block uses those
// reported while it was parsed, a summary those stored in the group.
GroupDefinition Definition(const RaceGroup& group, std::vector<FormRef> races) {
  return GroupDefinition{GameText(group.name),
                         FolderValue(group.maleFolder),
                         FolderValue(group.femaleFolder),
                         FallbackName(group.maleFallback),
                         FallbackName(group.femaleFallback),
                         std::move(races)};
}

// The three checks are independent, so one folder can draw several warnings: "Foo/" ends in a
// separator, holds '/' and has a capital letter, and gets all three.
void AddFolderWarnings(const std::string& folder, const char* sex, std::vector<std::string>& warnings) {
  if (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) {
    warnings.push_back(std::string("the ") + sex + " folder '" + GameText(folder) + "' ends in '" + folder.back() +
                       "': the plugin asks for meshes\\" + GameText(folder) +
                       "\\<path>, with two separators, which no file matches; remove the trailing separator");
  }
  if (folder.find('/') != std::string::npos) {
    warnings.push_back(std::string("the ") + sex + " folder '" + GameText(folder) +
                       "' holds '/': the game's paths use '\\', so no mesh is ever found there");
  }
  for (const char c : folder) {
    if (c >= 'A' && c <= 'Z') {
      warnings.push_back(std::string("the ") + sex + " folder '" + GameText(folder) +
                         "' holds capital letters: archive entries are matched in lower case, so no archived mesh "
                         "is found there (loose files still are)");
      // One warning per folder is enough, however many capitals it holds.
      break;
    }
  }
}

// The plugin keeps each id a block gives, so a race named twice is listed twice by every variant.
void AddRepeatedRaceWarnings(const std::vector<FormRef>& races, std::vector<std::string>& warnings) {
  std::set<std::uint32_t> seen, warned;
  for (const FormRef& race : races) {
    // The first insert fails only for a repeated ID, and the second lets only its first repeat
    // through: the IDs 5, 5, 5 give one warning, at the second 5.
    if (seen.insert(race.formId).second || !warned.insert(race.formId).second) continue;
    warnings.push_back("names the race " + FormIdValue(race.formId) +
                       (race.editorId && !race.editorId->empty() ? " " + *race.editorId : "") +
                       " more than once: each variant of the group lists it as often; name it once");
  }
}

// Every group whose fallback chain for a sex comes back to a group already on it (possible only
// after a group was redefined); the plugin ends such a chain as if it reached the default group.
std::vector<FallbackCycle> FallbackCycles(const RaceGroupMap& groups) {
  std::vector<FallbackCycle> cycles;
  for (const auto& [name, group] : groups) {
    if (IsDefaultGroup(group)) continue;
    for (const Sex sex : kBothSexes) {
      // The chain starts with the group itself, so a fallback that leads straight back to it is
      // found as well. Groups are compared by address, not by name.
      std::vector<const RaceGroup*> chain{&group};
      // A chain that ends in no group or in the default group is complete and gives no cycle.
      for (const RaceGroup* next = FallbackFor(group, sex); next != nullptr && !IsDefaultGroup(*next);
           next = FallbackFor(*next, sex)) {
        // Looked up before the group is added, so that the repeated group still enters the chain
        // and the path shows it twice, as in "A -> B -> A". A group that only leads into a loop is
        // reported too, for example "C -> A -> B -> A".
        const bool seen = std::find(chain.begin(), chain.end(), next) != chain.end();
        chain.push_back(next);
        if (!seen) continue;
        std::string path;
        for (const RaceGroup* step : chain) path += (path.empty() ? "" : " -> ") + GameText(step->name);
        cycles.push_back(FallbackCycle{GameText(name), kSexNames[sex], path,
                                       "the " + std::string(kSexNames[sex]) + " fallback chain of '" + GameText(name) +
                                           "' loops (" + path +
                                           "): the plugin stops at the repeated group and uses the source mesh"});
        // Ends the walk for this sex; without it the loop of groups would be followed forever.
        break;
      }
    }
  }
  return cycles;
}

// Collects what the parser reports for the blocks of one description.
class BlockRecorder {
 public:
  // The callbacks capture `this`, so the recorder has to stay in place while its observer or a
  // copy of it is in use. `contents` and `definedNames` are kept as references and must outlive
  // it.
  BlockRecorder(const mod_files::LoadOrderContents& contents, std::set<std::string>& definedNames)
      : contents_(contents), definedNames_(definedNames) {
    observer_.block = [this](std::string_view inner) {
      // A fresh record and cleared marks keep anything left from a block that was opened but not
      // stored out of this one.
      current_ = DirectiveBlock{GameText(std::string(inner)), {}, {}, {}};
      replaced_ = {false, false};
      replacedWarnings_.clear();
    };
    observer_.folderReplaced = [this](Sex sex, std::string_view field) {
      // Remembered until Store runs, which then skips the folder checks for this sex.
      replaced_[sex] = true;
      // An empty folder is listed among the ignored parts below but draws no warning; only a
      // folder that was given and refused does.
      if (!field.empty()) {
        replacedWarnings_.push_back(std::string("the ") + kSexNames[sex] + " folder '" + GameText(std::string(field)) +
                                    "' leaves the mesh folder: the plugin puts its placeholder (no folder) in its "
                                    "place, so this sex always uses the fallback; name a folder below meshes");
      }
      current_.ignored.push_back(
          {std::string(kSexNames[sex]) + " folder '" + GameText(std::string(field)) + "'",
           field.empty() ? "empty: the placeholder folder stands in, so this sex always uses its fallback"
                         : "leaves the mesh folder (absolute, a drive or '..'): replaced by the placeholder folder"});
    };
    observer_.fallbackUnresolved = [this](Sex sex, std::string_view name) {
      if (name.empty()) return;  // no fallback asked for: the default group is what was meant
      current_.ignored.push_back(
          {std::string(kSexNames[sex]) + " fallback '" + GameText(std::string(name)) + "'",
           "names no group defined before this block: the default group (source meshes) is used"});
    };
    observer_.idUnparsed = [this](std::string_view id) {
      current_.ignored.push_back(
          {"race id '" + GameText(std::string(id)) + "'", "not a hexadecimal number that fits 32 bits"});
    };
    observer_.idNotRace = [this](std::string_view id, std::uint32_t formId) {
      // Separates an ID that belongs to a form of another kind from one for which no kind is
      // known, since an author has to mend these differently.
      const std::string kind = KindOf(contents_, formId);
      current_.ignored.push_back(
          {"race id '" + GameText(std::string(id)) + "' (" + FormIdValue(formId) + ")",
           kind.empty() ? "no race with this form ID in the load order" : "is " + kind + ", not a race"});
    };
    observer_.race = [this](std::string_view, std::uint32_t formId) {
      // Kept in the order reported and with repeats, which AddRepeatedRaceWarnings needs to see.
      current_.definition.races.push_back(FormOf(contents_, formId));
    };
    observer_.stored = [this](const RaceGroup& group) { Store(group); };
    observer_.unterminated = [this](std::string_view rest) {
      constexpr std::size_t kShown = 60;
      // The text is cut by bytes before it is converted, and the dots appear only if something was
      // cut: 60 bytes are shown whole, 61 as the first 60 and "...".
      const std::string shown = GameText(std::string(rest.substr(0, kShown))) + (rest.size() > kShown ? "..." : "");
      // Goes to the warnings of the file, because no finished block exists that could carry it.
      warnings_.push_back("a block opened with '[##' is never closed with '##]' (at '" + shown +
                          "'): the plugin stops reading this description there; close the block with '##]'");
    };
  }

  const DirectiveObserver& Observer() const { return observer_; }
  // Leaves an empty list behind, so a block is handed out once and the next file starts with none.
  std::vector<DirectiveBlock> TakeBlocks() { return std::exchange(blocks_, {}); }
  std::vector<std::string> TakeWarnings() { return std::exchange(warnings_, {}); }

 private:
  void Store(const RaceGroup& group) {
    // Takes over the warnings on replaced folders, so they come before those added below.
    std::vector<std::string> warnings = std::move(replacedWarnings_);
    // A block with the default group's name has no effect, so its folders, races and earlier
    // definitions are not checked.
    if (IsDefaultGroup(group)) {
      warnings.push_back("this block has the default group's name: it has no effect");
    } else {
      // The placeholder is the plugin's own text, not the author's: it draws no folder warning.
      if (!replaced_[kMale]) AddFolderWarnings(group.maleFolder, "male", warnings);
      // A female folder equal to the male one is skipped, as it would only repeat the same
      // complaints.
      if (!replaced_[kFemale] && group.femaleFolder != group.maleFolder)
        AddFolderWarnings(group.femaleFolder, "female", warnings);
      if (group.races.empty()) warnings.push_back("the group has no races: its variants serve no extra race");
      AddRepeatedRaceWarnings(current_.definition.races, warnings);
      // Has to be asked before the name is inserted below, or each block would look like a
      // redefinition of itself.
      if (definedNames_.count(group.name) != 0)
        warnings.push_back("redefines group '" + GameText(group.name) + "' read earlier: only this definition counts");
    }
    definedNames_.insert(group.name);
    // Taken out first, because the next assignment replaces the whole definition with the stored
    // group's names and folders.
    std::vector<FormRef> races = std::move(current_.definition.races);
    current_.definition = Definition(group, std::move(races));
    current_.warnings = std::move(warnings);
    // The current record is moved from here and is filled anew when the next block opens.
    blocks_.push_back(std::move(current_));
  }

  const mod_files::LoadOrderContents& contents_;
  // Owned by ReadDirectives and kept for the whole parse, so a group defined again in a later file
  // is noticed as well.
  std::set<std::string>& definedNames_;
  DirectiveObserver observer_;
  DirectiveBlock current_;  // its races and ignored parts as the parser reports them
  std::vector<std::string> replacedWarnings_;
  std::array<bool, 2> replaced_{};  // by sex: the block's folder was replaced by the placeholder
  std::vector<DirectiveBlock> blocks_;
  std::vector<std::string> warnings_;  // of the description being read
};

GroupDefinition GroupSummary(const RaceGroup& group, const mod_files::LoadOrderContents& contents) {
  std::vector<FormRef> races;
  // The races of a group are the pointers that the lookup in ReadDirectives gave to the parser,
  // made from race records; RaceOf leads from such a pointer to the record and its form ID.
  for (const host::RaceForm* race : group.races) races.push_back(FormOf(contents, RaceOf(race).id.formId));
  return Definition(group, std::move(races));
}

}  // namespace

DirectivesSection ReadDirectives(const mod_files::LoadOrderContents& contents) {
  // Bound by reference, not copied: the parser fills this map, and the summaries and cycles at the
  // end are read from it.
  RaceGroupMap& raceGroups = offline::FreshRaceGroups();
  const RaceLookup lookup = [&contents](std::uint32_t formId) -> host::RaceForm* {
    const auto it = contents.races.find(formId);
    // A null answer tells the parser that the ID is no race of the load order.
    return it == contents.races.end() ? nullptr : AsRacePointer(it->second);
  };
  std::vector<ModDescription> files;
  // The cap bounds the position before it is narrowed to 8 bits for the load index. No file is
  // skipped, so a load index is also an index into contents.files, and the callbacks below use it
  // that way.
  for (std::size_t i = 0; i < contents.files.size() && i < mod_files::kMaxLoadOrderPositions; ++i) {
    const mod_files::LoadOrderFile& file = contents.files[i];
    // A file the game cannot load has no description for the plugin (the simulated game is given none).
    files.push_back(ModDescription{file.name,
                                   file.header && file.contributed ? file.header->description.c_str() : nullptr,
                                   static_cast<std::uint8_t>(i)});
  }
  std::set<std::string> definedNames;
  BlockRecorder recorder(contents, definedNames);
  DirectivesSection section;
  std::vector<DirectiveMod>& mods = section.mods;
  // A file's blocks are complete when the next file read starts, and at the end.
  const auto finishMod = [&] {
    // When the first file starts there is no earlier one to give the blocks to.
    if (!mods.empty()) {
      mods.back().blocks = recorder.TakeBlocks();
      mods.back().warnings = recorder.TakeWarnings();
    }
  };
  // A copy, so the file callbacks can be added without touching the recorder's observer; its block
  // callbacks still write to `recorder`.
  DirectiveObserver observer = recorder.Observer();
  observer.modRead = [&](const ModDescription& mod) {
    // Must run before the new entry is added, or the blocks of the previous file would go to this
    // one.
    finishMod();
    mods.push_back(
        DirectiveMod{mod_files::GameName::FromBytes(std::string(mod.fileName)).Shown(), mod.loadIndex, {}, {}, {}});
    if (!contents.files[mod.loadIndex].contributed)
      mods.back().notRead = "not read: the file cannot load (" + WhyCannotLoad(contents, mod.loadIndex) + ")";
  };
  observer.modNotRead = [&](const ModDescription& mod) {
    std::size_t blocks = 0;
    // These blocks are only counted, not parsed, so they appear in no group. A null description
    // counts as empty text, and a file without blocks is not mentioned.
    ForEachDirectiveBlock(mod.description != nullptr ? mod.description : "", [&](std::string_view) { ++blocks; });
    if (blocks == 0) return;
    const std::string name = mod_files::GameName::FromBytes(std::string(mod.fileName)).Shown();
    section.unreadFiles.push_back(
        UnreadFile{name, mod.loadIndex, blocks,
                   name + " holds " + std::to_string(blocks) +
                       " directive block(s), but the plugin reads blocks only in the race companion and in files "
                       "whose name starts with '" +
                       DescrambleLiteral(lit::kFamilyPrefix) +
                       "': they are never read; rename the file or move the blocks into such a file"});
  };
  ParseModDescriptions(files, lookup, raceGroups, &observer);
  // No further file starts after the last one, so without this call its blocks and warnings would
  // be lost.
  finishMod();
  for (const auto& [name, group] : raceGroups) {
    // The default group is left out, since it is no group that an author defined. A group defined
    // several times appears once, as the map holds it at the end.
    if (!IsDefaultGroup(group)) section.groups.push_back(GroupSummary(group, contents));
  }
  // Searched only now, because a later block can redefine a group and so close a loop that did not
  // exist when the earlier blocks were read.
  section.fallbackCycles = FallbackCycles(raceGroups);
  return section;
}

}  // namespace rmf::preview
