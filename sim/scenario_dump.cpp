// The JSON dump of the game after a scenario: what the plugin told the script extender, what it
// registered and patched, and every game object it may have changed. Forms are named by form ID,
// created forms by their creation names.
#include <cstdio>

#include "sim/game.h"
#include "sim/scenario.h"

namespace rmf::sim::scenario {
namespace {

// Each byte becomes two uppercase digits, with the separator only between bytes: {0x0A, 0xFF} with
// " " gives "0A FF", and with the default separator "0AFF". A size of zero gives an empty string.
std::string Hex(const std::uint8_t* bytes, std::size_t size, const char* separator = "") {
  std::string text;
  // Room for two digits and the terminating zero that snprintf writes.
  char digits[4];
  for (std::size_t i = 0; i < size; ++i) {
    std::snprintf(digits, sizeof digits, "%02X", bytes[i]);
    if (i > 0) text += separator;
    text += digits;
  }
  return text;
}

std::string WordText(std::uint32_t word) { return FormIdText(word); }

// Keeps the array's order and its duplicates, since both can matter when a scenario checks what
// was appended. A null slot array gives an empty list even if the count is not zero, so nothing is
// read through a null pointer.
Json Names(const HostArray& array) {
  Json names = Json::array();
  for (std::uint32_t i = 0; i < array.count && array.slots != nullptr; ++i) names.push_back(NameOf(array.slots[i]));
  return names;
}

// Reads the code at the GetIsRace address as it stands now and classifies where a jump there
// leads. "none" means JumpTarget found no jump to decode. The target is reduced to a word instead
// of an address, so an expectation does not depend on where the plugin was loaded.
Json PatchState(const PlayLog& log) {
  const auto bytes = ReadCode(addr::kGetIsRace);
  std::string jumpsTo = "none";
  if (const auto target = JumpTarget(addr::kGetIsRace)) {
    if (*target == CodeAddress(&SimGameGetIsRace)) {
      jumpsTo = "game";
    } else if (log.plugin && AddressInModule(*log.plugin, *target)) {
      jumpsTo = "plugin";
    } else {
      jumpsTo = "elsewhere";
    }
  }
  // The two protections cover overlapping four-byte ranges, offsets 0 to 3 and 1 to 4. Together
  // they span five bytes, the length of a near jump with a 32-bit displacement.
  return Json{{"bytes", Hex(bytes.data(), bytes.size(), " ")},
              {"jumpsTo", jumpsTo},
              {"protection", Json::array({ProtectionName(ProtectionOfRange(addr::kGetIsRace, 4)),
                                          ProtectionName(ProtectionOfRange(addr::kGetIsRace + 1, 4))})}};
}

// The three model arrays run in parallel: entry i of "models", "modelWords14" and "modelWords18"
// comes from the same ModelRecord. They must be filled in the same loop to stay in step.
Json AddonState(const ArmorAddonForm* addon) {
  Json models = Json::array();
  Json words14 = Json::array();
  Json words18 = Json::array();
  for (const ModelRecord& model : addon->models) {
    models.push_back(ModelPath(model));
    words14.push_back(WordText(model.word14));
    words18.push_back(WordText(model.word18));
  }
  // The init record is kept outside the addon and looked up by its address. It tells how often the
  // addon was initialised and whether that came before its fields were written.
  const AddonInitRecord init = AddonInitOf(addon);
  return Json{{"formId", WordText(addon->head.formId)},
              {"primaryRace", NameOf(addon->primaryRace)},
              {"additionalRaces", Names(addon->additionalRaces)},
              {"models", models},
              {"pairedMale", addon->pairedMale},
              {"pairedFemale", addon->pairedFemale},
              {"byte28", addon->byte28},
              {"byte29", addon->byte29},
              {"word1C", WordText(addon->word1C)},
              {"word20", WordText(addon->word20)},
              {"word24", WordText(addon->word24)},
              {"wordA4", WordText(addon->wordA4)},
              {"wordC0", WordText(addon->wordC0)},
              {"modelWords14", words14},
              {"modelWords18", words18},
              {"modelTablesIntact", ModelTablesIntact(addon)},
              {"initCalls", init.calls},
              {"initBeforeWrites", init.calledBeforeFieldWrites}};
}

// Keywords are given as a count only, while the raw byte ranges are written out in full as
// unbroken hex, so a change to a single byte shows up in the dump.
Json RaceState(const RaceForm* race) {
  return Json{{"flags", WordText(race->head.flags)},
              {"keywords", race->keywords.count},
              {"component", Hex(race->component.payload, sizeof race->component.payload)},
              {"bytes80", Hex(race->bytes80, sizeof race->bytes80)},
              {"words",
               Json{{"A4", WordText(race->wordA4)},
                    {"A8", WordText(race->wordA8)},
                    {"AC", WordText(race->wordAC)},
                    {"D4", WordText(race->wordD4)},
                    {"D8", WordText(race->wordD8)},
                    {"DC", WordText(race->wordDC)}}}};
}

Json ListState(const ListForm* list) {
  // A default Json is null, so a list without a second array dumps as null, and one with an empty
  // second array as []. Expectations can tell the two apart.
  Json second;
  if (list->second != nullptr) {
    second = Json::array();
    for (std::uint32_t i = 0; i < list->second->count && list->second->formIds != nullptr; ++i) {
      // The second array holds form IDs, not pointers to forms, so it is formatted directly
      // instead of going through Names.
      second.push_back(FormIdText(list->second->formIds[i]));
    }
  }
  return Json{{"entries", Names(list->entries)}, {"second", second}};
}

}  // namespace

// Gathers the records in the log and the current state of the simulated game into one object. Run
// calls it after the last step, then hands the result to the report, the diagnostics check and
// MatchExpectation, so renaming a key here breaks scenarios that expect it. Forms are keyed by
// NameOf within their section, which needs distinct names: a second form with the same name would
// replace the first.
Json DumpGame(const PlayLog& log) {
  Json dump;
  dump["plugin"] = Json{{"loaded", log.plugin.has_value()}, {"error", log.pluginError.empty() ? Json() : Json(log.pluginError)}};
  dump["queries"] = log.queries;
  // The "info" key is left out, not set to null, unless the plugin is loaded, has an info pointer
  // and was queried at least once.
  if (log.plugin && log.plugin->info != nullptr && !log.queries.empty()) {
    const PluginInfo* info = log.plugin->info;
    dump["info"] = Json{{"infoVersion", info->infoVersion},
                        {"name", info->name != nullptr ? Json(std::string(info->name)) : Json()},
                        {"pluginVersion", info->version}};
  }
  dump["loads"] = log.loads;
  Json sinks = Json::array();
  for (void* sink : RegisteredSinks()) {
    // Only whether the sink lies inside the plugin's module is recorded, as its address would
    // differ between runs.
    sinks.push_back(Json{{"inPlugin", log.plugin && AddressInModule(*log.plugin, reinterpret_cast<std::uintptr_t>(sink))}});
  }
  dump["sinks"] = sinks;
  dump["menuEvents"] = log.menuEvents;
  dump["getIsRacePatch"] = PatchState(log);
  dump["getIsRace"] = log.getIsRace;
  dump["console"] = ConsoleLines();

  Json armors = Json::object();
  for (void* armor : FormsOfKind(ObjectKind::Armor)) armors[NameOf(armor)] = Names(static_cast<ArmorForm*>(armor)->addons);
  dump["armors"] = armors;
  Json addons = Json::object();
  for (void* addon : FormsOfKind(ObjectKind::Addon)) addons[NameOf(addon)] = AddonState(static_cast<ArmorAddonForm*>(addon));
  dump["addons"] = addons;
  Json lists = Json::object();
  for (void* list : FormsOfKind(ObjectKind::List)) lists[NameOf(list)] = ListState(static_cast<ListForm*>(list));
  dump["lists"] = lists;
  Json collected = Json::object();
  for (void* form : FormsOfKind(ObjectKind::Collected)) {
    const auto* c = static_cast<const CollectedForm*>(form);
    collected[NameOf(form)] = Json{{"kind", c->kind}, {"list", NameOf(c->list)}, {"references", Names(c->references)}};
  }
  dump["collected"] = collected;
  Json races = Json::object();
  for (void* race : FormsOfKind(ObjectKind::Race)) races[NameOf(race)] = RaceState(static_cast<RaceForm*>(race));
  dump["races"] = races;
  Json created = Json::array();
  for (const CreatedForm& form : CreatedForms()) created.push_back(form.name);
  dump["createdForms"] = created;

  const HeapStats heap = GetHeapStats();
  dump["heap"] = Json{{"allocations", heap.allocations},
                      {"failedAllocations", heap.failedAllocations},
                      {"frees", heap.frees},
                      {"badFrees", heap.badFrees},
                      {"liveBlocks", heap.liveBlocks}};
  Json lookups = Json::array();
  // Lookups are listed in the order they were made, misses included, which shows which collection
  // was asked first.
  for (const SettingLookup& lookup : SettingLookups()) {
    lookups.push_back(Json{{"collection", lookup.collection == SettingCollection::First ? "first" : "second"},
                           {"name", lookup.name},
                           {"found", lookup.found}});
  }
  dump["settingLookups"] = lookups;
  dump["diagnostics"] = Diagnostics();
  return dump;
}

}  // namespace rmf::sim::scenario
