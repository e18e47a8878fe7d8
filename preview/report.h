// The preview's report on a game folder: plain structs, one per section, filled by the explanation
// (explain_report.h) from the reader's results, the simulated game's dump and the plugin's rules.
// The JSON (report_json.h), text and HTML (report_page.h) are each rendered from this one report.
// Every text is UTF-8 with control characters escaped (GameText); form IDs are numbers, which the
// outputs write as "0x0200ABCD". A section added here is filled once, written once into the JSON
// and shown once for both the text and the page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rmf::preview {

// A form as the report names it: its ID, and its editor ID when the load order defines a form of
// that ID among the kinds the preview reads.
struct FormRef {
  std::uint32_t formId = 0;
  std::optional<std::string> editorId;
};

// The files the game loads, in its order, and where the list came from.
struct LoadOrderFileEntry {
  std::size_t position = 0;
  std::string file;
  bool master = false;  // its header's flag
  std::string why;      // why it sits there
  bool read = false;    // whether its records were read
  std::optional<std::string> description;
};
struct LoadOrderSection {
  std::string source;
  std::optional<std::string> assumption;  // what was assumed without a list
  std::vector<LoadOrderFileEntry> files;
};

struct ArchiveListSection {
  std::string source;
  std::optional<std::string> value;
};

// The companions the plugin's detection looks for, and what it finds of their fixed forms.
struct CompanionFile {
  std::string role;
  std::string file;
  bool required = false;
  std::optional<std::uint8_t> position;  // none: not loaded
};
struct FixedForm {
  FormRef form;
  bool found = false;                  // the load order defines it as that kind
  std::optional<std::size_t> entries;  // a form list found: how many entries it has
};
struct BaseRacePair {
  FixedForm keyword, baseRace;
  bool entered = false;
};
struct ListGroup {
  std::size_t index = 0;
  std::optional<FixedForm> raceCompanionList, addonCompanionList;  // none: that companion is absent
};
struct CompanionsSection {
  std::vector<CompanionFile> files;
  bool setupRuns = false;
  std::vector<BaseRacePair> baseRaces;  // empty when the setup does not run
  std::vector<ListGroup> listGroups;
};

// Where a warning was raised, and what it says.
struct Warning {
  std::string where;
  std::string warning;
  bool operator==(const Warning&) const = default;
};

// A group as a block defines it, or as the plugin ends up with it. A folder is none where the
// plugin's placeholder stands in (it is never shown as its text).
struct GroupDefinition {
  std::string group;
  std::optional<std::string> maleFolder, femaleFolder;
  std::string maleFallback, femaleFallback;
  std::vector<FormRef> races;
};
struct IgnoredPart {
  std::string what;
  std::string why;
};
struct DirectiveBlock {
  std::string text;
  GroupDefinition definition;
  std::vector<IgnoredPart> ignored;
  std::vector<std::string> warnings;
};
struct DirectiveMod {  // a file the plugin reads for directives
  std::string file;
  std::uint8_t position = 0;
  std::vector<DirectiveBlock> blocks;
  std::vector<std::string> warnings;  // a block opened and never closed
};
struct UnreadFile {  // a file outside the family whose description holds blocks
  std::string file;
  std::uint8_t position = 0;
  std::size_t blocks = 0;
  std::string warning;
};
struct FallbackCycle {
  std::string group;
  std::string sex;
  std::string chain;
  std::string warning;
};
struct DirectivesSection {
  std::vector<DirectiveMod> mods;
  std::vector<UnreadFile> unreadFiles;
  std::vector<GroupDefinition> groups;  // as the plugin ends up with them
  std::vector<FallbackCycle> fallbackCycles;
};

// The meshes a model path query for one group folder can find, and where they lie.
struct ArchiveRead {
  std::string path;
  std::string status;
  std::size_t meshes = 0;
};
struct FolderMeshes {
  std::optional<std::string> folder;  // none: the placeholder folder
  bool placeholder = false;
  std::vector<std::string> loose;
  std::vector<std::pair<std::string, std::vector<std::string>>> archives;  // per archive, in reading order
  std::vector<std::string> warnings;
};
struct GroupMeshes {
  std::string group;
  FolderMeshes male, female;
};
struct MeshesSection {
  std::vector<ArchiveRead> archives;
  std::vector<GroupMeshes> groups;
};

// For a race a block names: the armors that serve it, and why the others do not.
struct NamedIn {
  std::string file;
  std::string group;
};
struct ServingVariant {
  std::string addon;                 // the dump's name of the variant
  std::optional<std::string> group;  // none: the variants could not be paired with the groups
};
struct ServedArmor {
  FormRef armor;
  std::vector<ServingVariant> variants;
};
struct NotServed {
  std::string why;
  std::vector<FormRef> armors;
};
struct RaceAnswer {
  FormRef race;
  std::vector<NamedIn> namedIn;
  std::vector<std::string> groups;  // listing it now
  std::vector<FormRef> standsFor;   // its base races through the base-race map
  std::optional<std::string> why;   // why no armor can serve it
  std::vector<ServedArmor> served;
  std::vector<NotServed> notServed;  // grouped by reason, in the order first met
};

// Every armor of the load order with what the plugin made of it.
struct AddonOutcome {
  FormRef addon;
  std::optional<std::string> whyNot;  // none: eligible
};
struct ArmorOutcome {
  FormRef armor;
  std::size_t variants = 0;
  std::string why;
  std::vector<AddonOutcome> addons;
};
struct OutcomeTotals {
  std::size_t armors = 0, armorsWithVariants = 0, armorsWithoutVariants = 0, addonReferences = 0, addonsEligible = 0;
};
struct OutcomesSection {
  std::vector<ArmorOutcome> armors;
  OutcomeTotals totals;
};

// The variants the plugin made for an armor: their races and their model paths, with the keys each
// lookup tried.
struct TriedKey {
  std::string group;
  std::optional<std::string> key;  // none: the placeholder folder
  std::vector<std::string> found;  // "loose" and the archives holding it
};
struct ModelAnswer {
  std::string model;
  std::optional<std::string> path, sourcePath;  // none: empty
  std::string from;
  std::vector<TriedKey> tried;
  std::optional<std::string> previewExpected;  // where the preview's own resolution differs
};
struct PairedVariant {  // the group and source addon a variant was made for
  std::string group;
  FormRef source;
  std::vector<std::string> racesFrom;
  std::optional<std::string> racesWhyNone;
  std::vector<ModelAnswer> models;
};
struct VariantAnswer {
  std::string addon;
  std::vector<FormRef> races;
  std::optional<PairedVariant> paired;  // none: the variants could not be paired with the groups
};
struct ArmorVariants {
  FormRef armor;
  std::optional<std::string> note;
  std::vector<VariantAnswer> variants;
};

struct Totals {
  std::size_t groups = 0, armorsWithVariants = 0, variants = 0, pathsFromGroupFolders = 0, pathsFromFallbackFolders = 0,
              pathsFromSource = 0, pathsDisagreeing = 0;
  double setupMilliseconds = 0;
};

struct GameSection {
  bool pluginLoaded = false;
  std::string pluginError;
  std::vector<std::string> diagnostics;
};

// A file the preview read or looked for, as it was then: a watch reruns when one changes, and a
// later report names the files that changed since.
struct InputFile {
  std::string path;                   // below the game folder when it lies there
  std::optional<std::uint64_t> size;  // none: not there
  std::int64_t modified = 0;          // the file system's stamp, only ever compared
  bool operator==(const InputFile&) const = default;
};

// What changed since an earlier report. A variant count is of the armor's variants that list the
// race; `why` is the reason when there are none.
struct VariantChange {
  FormRef race, armor;
  std::size_t before = 0, now = 0;
  std::string whyBefore, whyNow;
};
struct ArmorChange {
  FormRef armor;
  std::size_t before = 0, now = 0;
  std::string whyBefore, whyNow;
};
struct ModelChange {  // a model path of a variant, as "path (from)"
  FormRef armor;
  std::string variant;  // its group and source addon
  std::string model;
  std::string before, now;
};
struct FileChange {
  std::string path;
  std::string change;
};
struct ChangesSection {
  std::string since;  // the earlier report
  std::vector<VariantChange> variants;
  std::vector<ArmorChange> armors;
  std::vector<ModelChange> models;
  std::vector<std::string> problemsAppeared, problemsGone;
  std::vector<Warning> warningsAppeared, warningsGone;
  std::vector<FileChange> files;
};

struct Report {
  std::string gameFolder;
  std::string plugin;
  std::optional<ChangesSection> changes;  // with --since, and in each round of --watch
  LoadOrderSection loadOrder;
  ArchiveListSection archiveList;
  std::vector<std::string> problems;
  CompanionsSection companions;
  std::vector<Warning> warnings;
  DirectivesSection directives;
  MeshesSection meshes;
  std::vector<RaceAnswer> races;
  OutcomesSection outcomes;
  std::vector<ArmorVariants> armors;  // those that received variants
  Totals totals;
  GameSection game;
  std::vector<InputFile> filesRead;
};

}  // namespace rmf::preview
