// Turns directive blocks found in mod description texts into race groups. Text in, groups out:
// the game's form lookup is handed in, so this builds and is tested without the game.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "setup/race_group.h"

namespace rmf {

// Returns the race form with this id, or null when there is no form or it is not a race.
using RaceLookup = std::function<host::RaceForm*(std::uint32_t formId)>;

// One loaded file's description, as the setup reads it.
struct ModDescription {
  std::string_view fileName;
  // Null for none. Read only for a file whose description counts: the game's text of any other
  // file is never touched.
  const char* description = nullptr;
  std::uint8_t loadIndex = 0;  // the top byte of the form IDs the file defines
};

// What the parser decided about each file and each part of a block, for a tool that explains it to mod authors
// (the preview). Every member may be left empty; the plugin passes no observer at all.
struct DirectiveObserver {
  std::function<void(const ModDescription& mod)> modRead;     // before the blocks of a file that is read
  std::function<void(const ModDescription& mod)> modNotRead;  // a file whose description is never read
  std::function<void(std::string_view inner)> block;          // a block's inner text, before its fields
  // The folder field was empty or escapes the mesh folder, so the placeholder stands in.
  std::function<void(Sex sex, std::string_view field)> folderReplaced;
  // No group of this name exists yet, so the fallback is the default group.
  std::function<void(Sex sex, std::string_view name)> fallbackUnresolved;
  std::function<void(std::string_view id)> idUnparsed;                       // no hexadecimal digit, or out of range
  std::function<void(std::string_view id, std::uint32_t formId)> idNotRace;  // the lookup found no race
  std::function<void(std::string_view id, std::uint32_t formId)> race;       // appended to the races
  std::function<void(const RaceGroup& group)> stored;                        // the block's group, as just stored
  // A "[##" with no "##]" after it: reading the description stops there. `rest` is the text from
  // that opener to the end (from just after it when a cut left part of it before).
  std::function<void(std::string_view rest)> unterminated;
};

// Stands in for a folder the directive left empty (or named unsafely): no mesh lies below it, so
// the group's meshes of that sex come from its fallback.
inline constexpr std::string_view kPlaceholderFolder = "FOUTRE LE CAMP";

// Inserts the default group (empty folders, no fallbacks, no races) unless an entry of that name
// already exists, and returns the entry of that name.
RaceGroup& SeedDefaultGroup(RaceGroupMap& groups);

// Whether a mod's description is read for directives: its file name equals the race companion's
// ignoring A-Z case, or its lower-cased name starts with the family prefix.
bool IsDirectiveMod(std::string_view fileName);

// Reads every block of one description into `groups` (seeding the default group first if it is
// missing). Ids are local form ids of the mod with this load index. Never throws on bad text.
void ParseDirectiveText(std::string_view description, std::uint8_t loadIndex, const RaceLookup& lookup,
                        RaceGroupMap& groups, const DirectiveObserver* observer = nullptr);

// Reads the descriptions of the files that IsDirectiveMod accepts, in the order given, into `groups`
// (seeding the default group first, also when no file is given); the others are only told to the
// observer.
void ParseModDescriptions(const std::vector<ModDescription>& mods, const RaceLookup& lookup, RaceGroupMap& groups,
                          const DirectiveObserver* observer = nullptr);

// The building blocks, exposed for tests and fuzzing.

// Calls `onBlock` with the inner text of each block in the order the blocks are cut out of the
// working copy: the first "[##" is paired with the first "##]" of the text, or, when that one
// starts before the end of the "[##", with the first "##]" after it; the block is removed (its
// neighbours become adjacent) and the search starts again. Stops when either delimiter is missing.
// Linear in the length of the text; every inner text is a substring of `description`. When it
// stops at an opener with no closer after it, `onUnterminated` (if any) gets the text from there.
void ForEachDirectiveBlock(std::string_view description, const std::function<void(std::string_view)>& onBlock,
                           const std::function<void(std::string_view)>& onUnterminated = {});

// Parses a race id like strtol(text, nullptr, 16) in the C locale: leading white space skipped,
// optional sign, optional 0x/0X prefix ("0x" with no hex digit after it reads as 0), digits up to
// the first non-hex character. Empty when there is no digit or the value does not fit a signed
// 32-bit integer.
std::optional<std::int32_t> ParseRaceId(std::string_view text);

}  // namespace rmf
