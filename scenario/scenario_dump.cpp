// The JSON dump of the game after a scenario: what the plugin told the script extender, what it
// registered and patched, and every game object it may have changed. Forms are named by form ID,
// created forms by their creation names.
#include <cstdio>
#include <ostream>

#include "scenario/scenario.h"
#include "sim/game.h"

namespace rmf::sim::scenario {
namespace {

// Prints two upper-case digits per byte and puts the separator between bytes, with none before the
// first or after the last: 0x0A and 0xFF with a space give "0A FF". A size of zero gives empty
// text.
std::string Hex(const std::uint8_t* bytes, std::size_t size, const char* separator = "") {
  std::string text;
  char digits[4];
  for (std::size_t i = 0; i < size; ++i) {
    std::snprintf(digits, sizeof digits, "%02X", bytes[i]);
    if (i > 0) text += separator;
    text += digits;
  }
  return text;
}

// Plain words share the form ID format, so a word that holds an ID can be compared as text with
// the IDs elsewhere in the dump.
std::string WordText(std::uint32_t word) { return FormIdText(word); }

// Keeps slot order and repeated entries. The test for null slots stands in the loop condition, so
// an array that has a count but no storage gives an empty list instead of a read through null.
Json Names(const HostArray& array) {
  Json names = Json::array();
  for (std::uint32_t i = 0; i < array.count && array.slots != nullptr; ++i) names.push_back(NameOf(array.slots[i]));
  return names;
}

// Classifies the jump at the start of the function by its target. The game's own implementation is
// compared first, then the address range of the loaded plugin; a jump seen without a loaded plugin
// therefore ends as "elsewhere", and "none" remains when JumpTarget finds no jump.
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
  // The two protection entries cover overlapping ranges, bytes 0 to 3 and bytes 1 to 4 of the
  // function, and keep that order in the array.
  return Json{{"bytes", Hex(bytes.data(), bytes.size(), " ")},
              {"jumpsTo", jumpsTo},
              {"protection", Json::array({ProtectionName(ProtectionOfRange(addr::kGetIsRace, 4)),
                                          ProtectionName(ProtectionOfRange(addr::kGetIsRace + 1, 4))})}};
}

// Most keys match the ones AddonSpecOf reads, so dumped values can be compared directly with the
// scenario's. The paired bytes differ: one "paired" array there, two named members here.
Json AddonState(const ArmorAddonForm* addon) {
  Json models = Json::array();
  Json words14 = Json::array();
  Json words18 = Json::array();
  // The three arrays grow together, so index k in each of them belongs to the same model record.
  for (const ModelRecord& model : addon->models) {
    models.push_back(ModelPath(model));
    words14.push_back(WordText(model.word14));
    words18.push_back(WordText(model.word18));
  }
  // The initialisation record is looked up by the addon's address and is not a field of the form,
  // so it needs the same pointer that the game's bookkeeping saw.
  const AddonInitRecord init = AddonInitOf(addon);
  return Json{{"formId", WordText(addon->head.formId)},
              {"primaryRace", NameOf(addon->primaryRace)},
              {"additionalRaces", Names(addon->additionalRaces)},
              {"models", models},
              {"pairedMale", addon->pairedModel[0]},
              {"pairedFemale", addon->pairedModel[1]},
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

// The byte blocks are printed in memory order without separators, the order in which SetWords
// copies them in, while the flags and the six words are printed as numbers. The spell list's data
// pointer is followed without a test, so a race must have that block before it is dumped.
Json RaceState(const RaceForm* race) {
  return Json{{"flags", WordText(race->head.flags)},
              {"keywords", race->keywords.count},
              {"component", Hex(race->spellList.data->payload, sizeof race->spellList.data->payload)},
              {"skin", Hex(race->skin.word, sizeof race->skin.word)},
              {"bodySlots", Hex(race->bodySlots.words, sizeof race->bodySlots.words)},
              {"bytes80", Hex(race->bytes80, sizeof race->bytes80)},
              {"words", Json{{"A4", WordText(race->wordA4)},
                             {"A8", WordText(race->wordA8)},
                             {"AC", WordText(race->wordAC)},
                             {"D4", WordText(race->wordD4)},
                             {"D8", WordText(race->wordD8)},
                             {"DC", WordText(race->wordDC)}}}};
}

// Keeps two cases apart: "second" is null when the list has no second array, and an empty JSON
// array when it has one without entries.
Json ListState(const ListForm* list) {
  Json second;
  if (list->second != nullptr) {
    second = Json::array();
    for (std::uint32_t i = 0; i < list->second->count && list->second->formIds != nullptr; ++i) {
      // The second array holds form IDs and not pointers, so its entries are printed as numbers
      // and do not go through NameOf.
      second.push_back(FormIdText(list->second->formIds[i]));
    }
  }
  return Json{{"entries", Names(list->entries)}, {"second", second}};
}

// Receives the dump section by section. Large sections (one entry per form) come entry by entry,
// so a writer can stream them: a heavy scenario's dump does not fit a 32-bit process as one tree.
struct DumpSink {
  virtual ~DumpSink() = default;
  virtual void Section(const char* key, Json value) = 0;
  // Entry may be called only between BeginMap and EndMap, and maps do not nest: one sink keeps a
  // single map pointer, the other a fixed indentation for entries. Keys must be unique, since
  // neither sink looks for an earlier one.
  virtual void BeginMap(const char* key) = 0;
  virtual void Entry(const std::string& name, Json value) = 0;
  virtual void EndMap() = 0;
};

// Both DumpGame and WriteDump get their content from here, so the order of the calls below is the
// order of the keys in either form of the dump. A new section added here reaches both.
void VisitDump(const PlayLog& log, DumpSink& sink) {
  sink.Section("plugin", Json{{"loaded", log.plugin.has_value()},
                              {"error", log.pluginError.empty() ? Json() : Json(log.pluginError)}});
  sink.Section("queries", log.queries);
  // The section is left out altogether, not written as null, unless the plugin is loaded, has an
  // info record and was queried at least once.
  if (log.plugin && log.plugin->info != nullptr && !log.queries.empty()) {
    const PluginInfo* info = log.plugin->info;
    // A null name must be caught before the conversion, because building a std::string from a null
    // pointer is undefined.
    sink.Section("info", Json{{"infoVersion", info->infoVersion},
                              {"name", info->name != nullptr ? Json(std::string(info->name)) : Json()},
                              {"pluginVersion", info->version}});
  }
  sink.Section("loads", log.loads);
  Json messages = Json::array();
  for (const SentMessage& message : SentMessages()) {
    messages.push_back(Json{{"type", MessageName(message.type)},
                            {"listeners", message.listeners},
                            {"callingForm", message.callStatus == 0 ? "kept" : "broken"}});
  }
  Json listeners = Json::array();
  for (const Listener& listener : Listeners()) listeners.push_back(Json{{"sender", listener.sender}});
  sink.Section(
      "startUp",
      Json{{"cellsFilled", CellsFilledName(GetCellsFilled())}, {"messages", messages}, {"listeners", listeners}});
  Json sinks = Json::array();
  for (void* menuSink : RegisteredSinks()) {
    // Records whether the sink's address lies in the plugin's module instead of the address
    // itself, which depends on where the module was loaded. Without a plugin the answer is false.
    sinks.push_back(
        Json{{"inPlugin", log.plugin && AddressInModule(*log.plugin, reinterpret_cast<std::uintptr_t>(menuSink))}});
  }
  sink.Section("sinks", sinks);
  sink.Section("menuEvents", log.menuEvents);
  sink.Section("getIsRacePatch", PatchState(log));
  sink.Section("getIsRace", log.getIsRace);
  sink.Section("console", ConsoleLines());

  // From here to the races each form is handed over as its own entry, so StreamSink can write it
  // and let it go before the next one is built.
  sink.BeginMap("armors");
  for (void* armor : FormsOfKind(ObjectKind::Armor))
    sink.Entry(NameOf(armor), Names(static_cast<ArmorForm*>(armor)->addons));
  sink.EndMap();
  sink.BeginMap("addons");
  for (void* addon : FormsOfKind(ObjectKind::Addon))
    sink.Entry(NameOf(addon), AddonState(static_cast<ArmorAddonForm*>(addon)));
  sink.EndMap();
  sink.BeginMap("lists");
  for (void* list : FormsOfKind(ObjectKind::List)) sink.Entry(NameOf(list), ListState(static_cast<ListForm*>(list)));
  sink.EndMap();
  sink.BeginMap("collected");
  for (void* form : FormsOfKind(ObjectKind::ListReferrer)) {
    const auto* c = static_cast<const ListReferrerForm*>(form);
    sink.Entry(NameOf(form), Json{{"kind", c->kind}, {"list", NameOf(c->list)}, {"references", Names(c->references)}});
  }
  sink.EndMap();
  sink.BeginMap("races");
  for (void* race : FormsOfKind(ObjectKind::Race)) sink.Entry(NameOf(race), RaceState(static_cast<RaceForm*>(race)));
  sink.EndMap();
  // These are the names by which ResolveForm finds created forms, so a later step can refer to
  // what this list shows.
  Json created = Json::array();
  for (const CreatedForm& form : CreatedForms()) created.push_back(form.name);
  sink.Section("createdForms", created);

  const HeapStats heap = GetHeapStats();
  sink.Section("heap", Json{{"allocations", heap.allocations},
                            {"failedAllocations", heap.failedAllocations},
                            {"frees", heap.frees},
                            {"badFrees", heap.badFrees},
                            {"liveBlocks", heap.liveBlocks}});
  const PluginHeapStats pluginHeap = GetPluginHeapStats();
  sink.Section("pluginHeap", Json{{"allocations", pluginHeap.allocations},
                                  {"peakBytes", pluginHeap.peakBytes},
                                  {"liveBytes", pluginHeap.liveBytes}});
  Json lookups = Json::array();
  for (const SettingLookup& lookup : SettingLookups()) {
    lookups.push_back(Json{{"collection", lookup.collection == SettingCollection::First ? "first" : "second"},
                           {"name", lookup.name},
                           {"found", lookup.found}});
  }
  sink.Section("settingLookups", lookups);
  sink.Section("diagnostics", Diagnostics());
  sink.Section("notes", Json{{"count", NoteCount()}, {"first", Notes()}});
}

// Appends without the ordered map's linear search for an existing key: every name is unique.
void AppendMember(Json& object, const std::string& key, Json value) {
  // The ordered object is a vector of pairs, so this appends at the end at once. Searching first
  // would cost about 50 million key comparisons for 10,000 entries. A repeated key would be stored
  // twice, and get_ref throws if the value is not an object.
  object.get_ref<Json::object_t&>().emplace_back(key, std::move(value));
}

struct TreeSink : DumpSink {
  Json tree = Json::object();
  Json* map = nullptr;
  void Section(const char* key, Json value) override { AppendMember(tree, key, std::move(value)); }
  void BeginMap(const char* key) override {
    AppendMember(tree, key, Json::object());
    // Points into the tree's own vector. Appending another section could move that storage, so the
    // pointer holds only until EndMap, and no Section call may come in between.
    map = &tree.get_ref<Json::object_t&>().back().second;
  }
  void Entry(const std::string& name, Json value) override { AppendMember(*map, name, std::move(value)); }
  void EndMap() override { map = nullptr; }
};

// Writes the same text as the tree's dump(2), one section or entry at a time.
struct StreamSink : DumpSink {
  // Held by reference: the stream must outlive the sink.
  std::ostream& out;
  bool firstSection = true;
  bool firstEntry = true;
  // The opening brace is written on construction and the closing one by Finish, so one sink makes
  // exactly one document.
  explicit StreamSink(std::ostream& stream) : out(stream) { out << "{"; }
  // Formats the value as if it stood at the left margin, then adds two spaces per depth after each
  // line break. An entry {"kind": 3} at depth 2 gets its inner line at 2 + 4 = 6 spaces and its
  // closing brace at 4. Line breaks inside strings are escaped in JSON, so the added spaces cannot
  // land in a text. The first line gets none, as it follows the key.
  static std::string Indented(const Json& value, int depth) {
    std::string text = JsonText(value, 2);
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
      result += c;
      if (c == '\n') result.append(static_cast<std::size_t>(depth) * 2, ' ');
    }
    return result;
  }
  void Key(const std::string& key) {
    // The comma is written before each key but the first, so no section needs to know whether
    // another follows.
    out << (firstSection ? "\n  " : ",\n  ") << Json(key).dump() << ": ";
    firstSection = false;
  }
  void Section(const char* key, Json value) override {
    Key(key);
    out << Indented(value, 1);
  }
  void BeginMap(const char* key) override {
    Key(key);
    out << "{";
    // Each map starts its own comma count; EndMap reads the same flag to tell whether the map
    // stayed empty.
    firstEntry = true;
  }
  void Entry(const std::string& name, Json value) override {
    out << (firstEntry ? "\n    " : ",\n    ") << Json(name).dump() << ": " << Indented(value, 2);
    firstEntry = false;
  }
  // An empty map closes on the same line as "{}", as dump(2) writes it.
  void EndMap() override { out << (firstEntry ? "}" : "\n  }"); }
  // Must come after the last section; without it the text lacks its closing brace.
  void Finish() { out << "\n}\n"; }
};

}  // namespace

Json DumpGame(const PlayLog& log) {
  TreeSink sink;
  VisitDump(log, sink);
  // The explicit move is needed: a member of a local object is not moved on return by itself, and
  // the whole tree would be copied.
  return std::move(sink.tree);
}

// Holds one section or entry at a time, as a tree and as text. If a section throws, the stream
// keeps what was already written and Finish is not reached.
void WriteDump(const PlayLog& log, std::ostream& out) {
  StreamSink sink(out);
  VisitDump(log, sink);
  sink.Finish();
}

}  // namespace rmf::sim::scenario
