// Builds a fresh game from a scenario: load order, forms of every role, settings and console.
// Forms are made first and linked afterwards, so they may refer to each other in any order.
#include "scenario/scenario.h"
#include "sim/game.h"
#include "sim/game_array.h"

namespace rmf::sim::scenario {
namespace {

// Names an entry in error messages by its ID as written in the scenario, quotes included: race
// "0x05001D8A". A missing ID shows as null here, whereas IdOf throws for it.
std::string Describe(const char* section, const Json& entry) {
  return std::string(section) + " " + entry.value("id", Json()).dump();
}

std::uint32_t IdOf(const char* section, const Json& entry) {
  return ParseWord(entry.at("id"), Describe(section, entry));
}

template <class T>
T* As(const Json& reference, const std::string& what) {
  // The cast is unchecked: the reference must name a form that really is a T, or its fields are
  // read with the wrong layout. A null reference gives a null pointer.
  return static_cast<T*>(ResolveForm(reference, what));
}

// A description is text, or exact bytes: the game's descriptions are Windows-1252, which a JSON
// string (UTF-8) cannot always carry.
std::optional<std::string> DescriptionOf(const Json& mod, const std::string& what) {
  // Adds up which keys are present, whatever they hold, so a null "description" beside
  // "descriptionHex" counts as two and is refused.
  const int forms = mod.contains("description") + mod.contains("descriptionHex") + mod.contains("descriptionBase64");
  if (forms > 1) throw ScenarioError(what + ": give one of description, descriptionHex, descriptionBase64");
  std::vector<std::uint8_t> bytes;
  if (mod.contains("descriptionHex")) {
    bytes = DecodeHex(mod["descriptionHex"].get<std::string>());
  } else if (mod.contains("descriptionBase64")) {
    bytes = DecodeBase64(mod["descriptionBase64"].get<std::string>());
  } else if (mod.contains("description") && !mod["description"].is_null()) {
    return mod["description"].get<std::string>();
  } else {
    // An absent and a null description both end here, as no description, which stays distinct from
    // an empty text.
    return std::nullopt;
  }
  // The decoded bytes are taken over one for one, zero bytes included, with no change of encoding.
  return std::string(bytes.begin(), bytes.end());
}

// Adds the mods in the order of the scenario. An entry marked "nullRecord" adds a null node at its
// place, and its other keys are not read.
void BuildLoadOrder(const Json& loadOrder) {
  for (const Json& mod : loadOrder) {
    if (mod.value("nullRecord", false)) {
      AddNullModNode();
      continue;
    }
    const std::string file = mod.at("file").get<std::string>();
    const std::string what = "mod " + file;
    // Left empty unless the scenario gives an index, so AddMod can tell an explicit 0 from none.
    // The low eight bits are kept: 0x105 becomes 0x05.
    std::optional<std::uint8_t> loadIndex;
    if (mod.contains("loadIndex")) loadIndex = static_cast<std::uint8_t>(ParseWord(mod["loadIndex"], "load index"));
    // A mod may be in the game's list, its array or both; both is the default. Being in just one
    // of them is allowed, so a test can make the two disagree, but a mod in neither could not be
    // found and is refused.
    const ModPlacement placement{mod.value("inList", true), mod.value("inArray", true)};
    if (!placement.inList && !placement.inArray) throw ScenarioError(what + ": in neither the list nor the array");
    AddMod(file, DescriptionOf(mod, what), loadIndex, placement);
  }
}

// An array built with room to spare (or none), so that a test can tell which append grows it.
void SetCapacity(HostArray& array, const Json& entry, const char* key, const std::string& what) {
  // Call this after the array is filled, since the check uses its current count. With 3 entries, a
  // capacity of 2 throws, 3 makes the next append grow the array, and 5 leaves room for two more.
  // Without the key the capacity stays as the appends left it.
  if (!entry.contains(key)) return;
  const std::uint32_t capacity = ParseWord(entry[key], what + " " + key);
  if (capacity < array.count) {
    throw ScenarioError(what + ": " + key + " " + std::to_string(capacity) + " is below its " +
                        std::to_string(array.count) + " entries");
  }
  GameArraySetCapacity(array, capacity);
}

// The text must decode to exactly the size of the field; for 8 bytes that is 16 hex digits. The
// check comes before the copy, so a wrong length leaves the field untouched and cannot write past
// it.
void SetWords(std::uint8_t* bytes, std::size_t size, const Json& value, const std::string& what) {
  const std::vector<std::uint8_t> decoded = DecodeHex(value.get<std::string>());
  if (decoded.size() != size) throw ScenarioError(what + ": expected " + std::to_string(size) + " bytes");
  std::copy(decoded.begin(), decoded.end(), bytes);
}

// Runs once all races and keywords exist. Keys that are absent leave their fields as CreateRace
// set them, except the keywords, which are set in any case: no "keywords" means an empty set.
void LinkRace(const Json& entry) {
  const std::string what = Describe("race", entry);
  auto* race = As<RaceForm>(entry.at("id"), what);
  std::vector<KeywordForm*> keywords;
  for (const Json& keyword : entry.value("keywords", Json::array())) keywords.push_back(As<KeywordForm>(keyword, what));
  SetRaceKeywords(race, keywords);
  if (entry.contains("component"))
    SetWords(race->spellList.data->payload, sizeof race->spellList.data->payload, entry["component"], what);
  if (entry.contains("skin")) SetWords(race->skin.word, sizeof race->skin.word, entry["skin"], what);
  if (entry.contains("bodySlots"))
    SetWords(race->bodySlots.words, sizeof race->bodySlots.words, entry["bodySlots"], what);
  if (entry.contains("bytes80")) SetWords(race->bytes80, sizeof race->bytes80, entry["bytes80"], what);
  if (entry.contains("words")) {
    const Json& words = entry["words"];
    // Targets and names are paired by index, so the two arrays must change together, and the loop
    // bound with them.
    std::uint32_t* targets[] = {&race->wordA4, &race->wordA8, &race->wordAC,
                                &race->wordD4, &race->wordD8, &race->wordDC};
    const char* names[] = {"A4", "A8", "AC", "D4", "D8", "DC"};
    for (int i = 0; i < 6; ++i) {
      if (words.contains(names[i])) *targets[i] = ParseWord(words[names[i]], what);
    }
  }
}

// Resolves the addon's races while it fills the spec, so it must run after the races are created.
// Keys that are absent become zero words, a null primary race or no additional races.
AddonSpec AddonSpecOf(const Json& entry) {
  const std::string what = Describe("addon", entry);
  AddonSpec spec;
  spec.primaryRace = As<RaceForm>(entry.value("primaryRace", Json()), what);
  for (const Json& race : entry.value("additionalRaces", Json::array()))
    spec.additionalRaces.push_back(As<RaceForm>(race, what));
  const Json models = entry.value("models", Json::array());
  const Json word14 = entry.value("modelWords14", Json::array());
  const Json word18 = entry.value("modelWords18", Json::array());
  for (unsigned k = 0; k < 4; ++k) {
    // The model arrays may be short, and a null model skips its slot: ["a", null, "c"] sets slots
    // 0 and 2 and leaves 1 and 3 at the spec's defaults. Elements past the fourth are not read.
    if (k < models.size() && !models[k].is_null()) spec.models[k] = models[k].get<std::string>();
    if (k < word14.size()) spec.modelWord14[k] = ParseWord(word14[k], what);
    if (k < word18.size()) spec.modelWord18[k] = ParseWord(word18[k], what);
  }
  // Both values are needed once the key is given: at(1) throws for an array with a single element.
  const Json paired = entry.value("paired", Json::array({0, 0}));
  spec.pairedModel[0] = static_cast<std::uint8_t>(ParseWord(paired.at(0), what));
  spec.pairedModel[1] = static_cast<std::uint8_t>(ParseWord(paired.at(1), what));
  spec.byte28 = static_cast<std::uint8_t>(ParseWord(entry.value("byte28", Json(0)), what));
  spec.byte29 = static_cast<std::uint8_t>(ParseWord(entry.value("byte29", Json(0)), what));
  spec.word1C = ParseWord(entry.value("word1C", Json(0)), what);
  spec.word20 = ParseWord(entry.value("word20", Json(0)), what);
  spec.word24 = ParseWord(entry.value("word24", Json(0)), what);
  spec.wordA4 = ParseWord(entry.value("wordA4", Json(0)), what);
  spec.wordC0 = ParseWord(entry.value("wordC0", Json(0)), what);
  return spec;
}

// Keeps order, repeats and null references, so a scenario can place a null entry in a list on
// purpose.
std::vector<void*> FormsOf(const Json& references, const std::string& what) {
  std::vector<void*> forms;
  for (const Json& reference : references) forms.push_back(ResolveForm(reference, what));
  return forms;
}

}  // namespace

// Works in phases that depend on each other: choices, load order, bare forms, links, then settings
// and console. A bad value throws from the middle, and nothing here takes back what was already
// built.
void BuildGame(const Json& scenario) {
  // Absent, a choice stays as the process made it (a runner flag, the test DLL's command line).
  for (const GameChoice& choice : GameChoices()) {
    if (!scenario.contains(choice.scenarioKey)) continue;
    const Json& value = scenario[choice.scenarioKey];
    // The type is tested first, since get would throw its own error for a value that is not text.
    // A choice that rejects the text gets the same message, which lists the accepted values.
    if (!value.is_string() || !choice.choose(value.get<std::string>()))
      throw ScenarioError(std::string("\"") + choice.scenarioKey + "\" is " + choice.values);
  }
  BuildLoadOrder(scenario.value("loadOrder", Json::array()));

  // Forms first, so that any form may refer to any other.
  for (const Json& id : scenario.value("forms", Json::array())) CreateGenericForm(ParseWord(id, "form"));
  for (const Json& id : scenario.value("keywords", Json::array())) CreateKeyword(ParseWord(id, "keyword"));
  for (const Json& entry : scenario.value("races", Json::array())) {
    // A race without "flags" gets 1, not 0.
    CreateRace(IdOf("race", entry), ParseWord(entry.value("flags", Json(1)), Describe("race", entry)));
  }
  for (const Json& entry : scenario.value("lists", Json::array())) CreateList(IdOf("list", entry));
  // The list pointer starts as null and is filled in by the last linking loop, once the lists have
  // their entries.
  for (const Json& entry : scenario.value("collected", Json::array())) {
    const std::uint32_t kind = ParseWord(entry.value("kind", Json(3)), Describe("collected form", entry));
    if (entry.value("inFormArray", true)) {
      CreateListReferrerForm(IdOf("collected form", entry), kind, nullptr);
    } else {
      // Makes the form but keeps it out of the game's form array, for scenarios where a search
      // through that array must miss it.
      CreateListReferrerFormOutsideArray(IdOf("collected form", entry), kind, nullptr);
    }
  }

  for (const Json& entry : scenario.value("races", Json::array())) LinkRace(entry);
  // Addons and armors are not split into making and linking. They are created here, when what they
  // point to exists: the races for addons, then the addons for armors. Swapping these two loops
  // would leave armors referring to addons that are not there yet.
  for (const Json& entry : scenario.value("addons", Json::array())) {
    ArmorAddonForm* addon = CreateAddon(IdOf("addon", entry), AddonSpecOf(entry));
    SetCapacity(addon->additionalRaces, entry, "additionalRacesCapacity", Describe("addon", entry));
  }
  for (const Json& entry : scenario.value("armors", Json::array())) {
    const std::string what = Describe("armor", entry);
    ArmorForm* armor = CreateArmor(IdOf("armor", entry));
    for (const Json& addon : entry.value("addons", Json::array()))
      ArmorAttachAddon(armor, As<ArmorAddonForm>(addon, what));
    SetCapacity(armor->addons, entry, "addonsCapacity", what);
  }
  // Lists are filled after the armors and addons are made, because an entry may name one of them.
  for (const Json& entry : scenario.value("lists", Json::array())) {
    const std::string what = Describe("list", entry);
    auto* list = As<ListForm>(entry.at("id"), what);
    for (void* form : FormsOf(entry.value("entries", Json::array()), what)) ListAppend(list, form);
    // Three cases: without the key the list stays as CreateList made it, null asks for no second
    // array, and an array, even an empty one, asks for one with those forms.
    if (entry.contains("second")) {
      if (entry["second"].is_null()) {
        ListSetSecondArray(list, std::nullopt);
      } else {
        ListSetSecondArray(list, FormsOf(entry["second"], what));
      }
    }
    // Comes after the appends, which could otherwise grow the array again and undo the chosen
    // capacity.
    SetCapacity(list->entries, entry, "capacity", what);
  }
  for (const Json& entry : scenario.value("collected", Json::array())) {
    const std::string what = Describe("collected form", entry);
    auto* form = As<ListReferrerForm>(entry.at("id"), what);
    // Stored as a plain pointer; a missing "list" leaves it null.
    form->list = As<ListForm>(entry.value("list", Json()), what);
    for (void* reference : FormsOf(entry.value("references", Json::array()), what)) {
      ListReferrerFormAddReference(form, reference);
    }
  }

  for (const Json& setting : scenario.value("settings", Json::array())) {
    const std::string collectionName = setting.value("collection", std::string("first"));
    // Checked before the mapping below, which would otherwise turn a misspelt name into the second
    // collection without a word.
    if (collectionName != "first" && collectionName != "second")
      throw ScenarioError("a setting collection is \"first\" or \"second\"");
    const SettingCollection collection =
        collectionName == "first" ? SettingCollection::First : SettingCollection::Second;
    const std::string name = setting.value("name", std::string("sResourceArchiveList"));
    const std::string section = setting.value("section", std::string("Archive"));
    // Tested first, so a "value" given beside "foundButNull" is ignored. A missing value and a
    // null one both go to SetSetting as no value.
    if (setting.value("foundButNull", false)) {
      SetSettingFoundButNull(collection, name, section);
    } else if (setting.contains("value") && !setting["value"].is_null()) {
      SetSetting(collection, name, section, setting["value"].get<std::string>());
    } else {
      SetSetting(collection, name, section, std::nullopt);
    }
  }
  // The console is present unless the scenario turns it off.
  SetConsolePresent(scenario.value("console", true));
}

}  // namespace rmf::sim::scenario
