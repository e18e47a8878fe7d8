/*
 * Turns the typed report into JSON, either as one value in memory or as text written to a stream
 * piece by piece. Both ways walk the same list of top-level members, so a section added there
 * reaches both. Overloads of ToJson build each section from its smaller parts, with helpers for
 * lists, forms and optionals. Armor variants run the other way: they are written straight as text
 * and parsed back only where a value is wanted. An unset optional becomes null under its key in
 * some places and drops the key in others, and the HTML page depends on which.
 */
#include "preview/report_json.h"

#include "preview/json_writer.h"
#include "preview/report_values.h"

namespace rmf::preview {
namespace {

// Bytes that are not UTF-8 become U+FFFD rather than failing the dump.
std::string JsonText(const Json& value, int indent = -1) {
  return value.dump(indent, ' ', false, Json::error_handler_t::replace);
}

// Every part's JSON, declared before the lists that are made of them.
Json ToJson(const std::string& text);
Json ToJson(const LoadOrderFileEntry& file);
Json ToJson(const CompanionFile& file);
Json ToJson(const BaseRacePair& pair);
Json ToJson(const ListGroup& group);
Json ToJson(const Warning& warning);
Json ToJson(const GroupDefinition& definition);
Json ToJson(const IgnoredPart& ignored);
Json ToJson(const DirectiveBlock& block);
Json ToJson(const DirectiveMod& mod);
Json ToJson(const UnreadFile& file);
Json ToJson(const FallbackCycle& cycle);
Json ToJson(const ArchiveRead& archive);
Json ToJson(const GroupMeshes& group);
Json ToJson(const NamedIn& place);
Json ToJson(const ServingVariant& variant);
Json ToJson(const ServedArmor& armor);
Json ToJson(const NotServed& reason);
Json ToJson(const AddonOutcome& addon);
Json ToJson(const VariantChange& change);
Json ToJson(const ArmorChange& change);
Json ToJson(const ModelChange& change);
Json ToJson(const FileChange& change);
Json ToJson(const InputFile& file);

template <class T>
Json Optional(const std::optional<T>& value) {
  // An unset value becomes null, so the key stays and readers can test it with is_null. Members
  // that may be missing altogether are added under an if instead.
  return value ? Json(*value) : Json();
}

template <class T>
Json List(const std::vector<T>& items) {
  // Starting from an array matters for an empty vector: a default Json would be null, not [].
  Json list = Json::array();
  for (const T& item : items) list.push_back(ToJson(item));
  return list;
}

// Chosen over the template for strings, because a non-template overload wins when both match
// equally well. The vector converts in one step.
Json List(const std::vector<std::string>& texts) { return Json(texts); }

Json Form(const FormRef& form) {
  return Json{{"formId", FormIdValue(form.formId)}, {"editorId", Optional(form.editorId)}};
}

// Forms need their own list helper, because a FormRef is converted by Form and has no ToJson
// overload for List to call.
Json Forms(const std::vector<FormRef>& forms) {
  Json list = Json::array();
  for (const FormRef& form : forms) list.push_back(Form(form));
  return list;
}

// A form the page has a section for.
Json Linked(const FormRef& form, const std::string& anchor) {
  // The anchor is what the page's links point to and what its sections carry as their id, so both
  // sides must get it from the same function for the same form ID.
  Json value = Form(form);
  value["anchor"] = anchor;
  return value;
}

// Strings take the same call as the structs, so generic callers need no special case for them.
Json ToJson(const std::string& text) { return Json(text); }

Json ToJson(const LoadOrderFileEntry& file) {
  Json entry{{"position", file.position},
             {"file", file.file},
             {"master", file.master},
             {"why", file.why},
             {"read", file.read}};
  // The key is left out when there is no description, and the page reads it with a null default
  // for that reason.
  if (file.description) entry["description"] = *file.description;
  return entry;
}

Json ToJson(const LoadOrderSection& loadOrder) {
  return Json{
      {"source", loadOrder.source}, {"assumption", Optional(loadOrder.assumption)}, {"files", List(loadOrder.files)}};
}

Json ToJson(const ArchiveListSection& archiveList) {
  return Json{{"source", archiveList.source}, {"value", Optional(archiveList.value)}};
}

Json ToJson(const CompanionFile& file) {
  return Json{
      {"role", file.role}, {"file", file.file}, {"required", file.required}, {"position", Optional(file.position)}};
}

Json ToJson(const FixedForm& fixed) {
  // Adds to the plain form object, so a reader can treat the result as a form. The entries key
  // appears only when a count is set.
  Json value = Form(fixed.form);
  value["found"] = fixed.found;
  if (fixed.entries) value["entries"] = *fixed.entries;
  return value;
}

// Null stands for a list that has no form at all, which the page shows as an absent companion. A
// form that was looked for but not there is an object with found set to false.
Json ToJson(const std::optional<FixedForm>& fixed) { return fixed ? ToJson(*fixed) : Json(); }

Json ToJson(const BaseRacePair& pair) {
  return Json{{"keyword", ToJson(pair.keyword)}, {"baseRace", ToJson(pair.baseRace)}, {"entered", pair.entered}};
}

Json ToJson(const ListGroup& group) {
  return Json{{"index", group.index},
              {"raceCompanionList", ToJson(group.raceCompanionList)},
              {"addonCompanionList", ToJson(group.addonCompanionList)}};
}

Json ToJson(const CompanionsSection& companions) {
  return Json{{"files", List(companions.files)},
              {"setupRuns", companions.setupRuns},
              {"baseRaces", List(companions.baseRaces)},
              {"listGroups", List(companions.listGroups)}};
}

Json ToJson(const Warning& warning) { return Json{{"where", warning.where}, {"warning", warning.warning}}; }

// The group's members in the order the report gives them, after `object`'s own.
void AddDefinition(Json& object, const GroupDefinition& definition) {
  object["group"] = definition.group;
  // Only the two folders can be null, which the page shows as the placeholder. The fallbacks are
  // written as they are.
  object["maleFolder"] = Optional(definition.maleFolder);
  object["femaleFolder"] = Optional(definition.femaleFolder);
  object["maleFallback"] = definition.maleFallback;
  object["femaleFallback"] = definition.femaleFallback;
  object["races"] = Forms(definition.races);
}

Json ToJson(const GroupDefinition& definition) {
  Json group = Json::object();
  AddDefinition(group, definition);
  return group;
}

Json ToJson(const IgnoredPart& ignored) { return Json{{"what", ignored.what}, {"why", ignored.why}}; }

Json ToJson(const DirectiveBlock& block) {
  Json value{{"text", block.text}};
  // Adds the same members a group definition has on its own, so blocks and groups can be read
  // alike; only the text, ignored and warnings members belong to the block.
  AddDefinition(value, block.definition);
  value["ignored"] = List(block.ignored);
  value["warnings"] = List(block.warnings);
  return value;
}

Json ToJson(const DirectiveMod& mod) {
  return Json{
      {"file", mod.file}, {"position", mod.position}, {"blocks", List(mod.blocks)}, {"warnings", List(mod.warnings)}};
}

Json ToJson(const UnreadFile& file) {
  return Json{{"file", file.file}, {"position", file.position}, {"blocks", file.blocks}, {"warning", file.warning}};
}

Json ToJson(const FallbackCycle& cycle) {
  return Json{{"group", cycle.group}, {"sex", cycle.sex}, {"chain", cycle.chain}, {"warning", cycle.warning}};
}

Json ToJson(const ArchiveRead& archive) {
  return Json{{"path", archive.path}, {"status", archive.status}, {"meshes", archive.meshes}};
}

Json ToJson(const FolderMeshes& folder) {
  Json value{{"folder", Optional(folder.folder)}};
  // Present only when true, so a reader must test for the key, not for false.
  if (folder.placeholder) value["placeholder"] = true;
  value["loose"] = folder.loose;
  // Made as an object from the start, so a folder with no archive gives {} and not null. The page
  // iterates it with items(), archive name to mesh list.
  Json archives = Json::object();
  for (const auto& [archive, keys] : folder.archives) archives[archive] = keys;
  value["archives"] = std::move(archives);
  value["warnings"] = folder.warnings;
  return value;
}

Json ToJson(const GroupMeshes& group) {
  return Json{{"group", group.group}, {"male", ToJson(group.male)}, {"female", ToJson(group.female)}};
}

Json ToJson(const NamedIn& place) { return Json{{"file", place.file}, {"group", place.group}}; }

Json ToJson(const ServingVariant& variant) {
  return Json{{"addon", variant.addon}, {"group", Optional(variant.group)}};
}

Json ToJson(const ServedArmor& armor) {
  Json value = Linked(armor.armor, ArmorAnchor(armor.armor.formId));
  value["variants"] = List(armor.variants);
  return value;
}

Json ToJson(const NotServed& reason) {
  Json armors = Json::array();
  // Each armor gets the anchor of its own section, which the page needs to link to it from the
  // race.
  for (const FormRef& armor : reason.armors) armors.push_back(Linked(armor, ArmorAnchor(armor.formId)));
  return Json{{"why", reason.why}, {"armors", std::move(armors)}};
}

Json ToJson(const AddonOutcome& addon) {
  Json value = Form(addon.addon);
  // Eligibility is not stored but follows from having no reason against it. A reader may count on
  // why being there whenever eligible is false.
  value["eligible"] = !addon.whyNot;
  if (addon.whyNot) value["why"] = *addon.whyNot;
  return value;
}

Json ToJson(const OutcomeTotals& totals) {
  return Json{{"armors", totals.armors},
              {"armorsWithVariants", totals.armorsWithVariants},
              {"armorsWithoutVariants", totals.armorsWithoutVariants},
              {"addonReferences", totals.addonReferences},
              {"addonsEligible", totals.addonsEligible}};
}

Json ToJson(const OutcomesSection& outcomes) {
  return Json{{"armors", List(outcomes.armors)}, {"totals", ToJson(outcomes.totals)}};
}

Json ToJson(const Totals& totals) {
  Json value = Json::object();
  // Keys and values come from CountsOf, so this function names none of the counts. The setup time
  // is added on its own after them.
  for (const NamedCount& count : CountsOf(totals)) value[count.key] = count.count;
  value["setupMilliseconds"] = totals.setupMilliseconds;
  return value;
}

Json ToJson(const GameSection& game) {
  return Json{
      {"pluginLoaded", game.pluginLoaded}, {"pluginError", game.pluginError}, {"diagnostics", game.diagnostics}};
}

Json ToJson(const VariantChange& change) {
  return Json{{"race", Form(change.race)}, {"armor", Form(change.armor)},   {"before", change.before},
              {"now", change.now},         {"whyBefore", change.whyBefore}, {"whyNow", change.whyNow}};
}

Json ToJson(const ArmorChange& change) {
  return Json{{"armor", Form(change.armor)},
              {"before", change.before},
              {"now", change.now},
              {"whyBefore", change.whyBefore},
              {"whyNow", change.whyNow}};
}

Json ToJson(const ModelChange& change) {
  return Json{{"armor", Form(change.armor)},
              {"variant", change.variant},
              {"model", change.model},
              {"before", change.before},
              {"now", change.now}};
}

Json ToJson(const FileChange& change) { return Json{{"path", change.path}, {"change", change.change}}; }

Json ToJson(const std::optional<ChangesSection>& changes) {
  // With no comparison made, the changes key is still written, with null as its value.
  if (!changes) return Json();
  return Json{{"since", changes->since},
              {"variants", List(changes->variants)},
              {"armors", List(changes->armors)},
              {"models", List(changes->models)},
              {"problemsAppeared", changes->problemsAppeared},
              {"problemsGone", changes->problemsGone},
              {"warningsAppeared", List(changes->warningsAppeared)},
              {"warningsGone", List(changes->warningsGone)},
              {"files", List(changes->files)}};
}

Json ToJson(const InputFile& file) {
  return Json{{"path", file.path}, {"size", Optional(file.size)}, {"modified", file.modified}};
}

// The report's top-level members in their order, each handed to `member` as its key and either a
// value or a list whose elements are made one at a time.
template <class Member>
void ForEachTopLevel(const Report& report, Member&& member) {
  // The one place that fixes which top-level members exist and in what order they are visited. The
  // member types differ, so the callback has to be generic; it is called once per member.
  member("gameFolder", report.gameFolder);
  member("plugin", report.plugin);
  member("changes", report.changes);
  member("loadOrder", report.loadOrder);
  member("archiveList", report.archiveList);
  member("problems", report.problems);
  member("companions", report.companions);
  member("warnings", report.warnings);
  member("directives", report.directives);
  member("meshes", report.meshes);
  member("races", report.races);
  member("outcomes", report.outcomes);
  member("armors", report.armors);
  member("totals", report.totals);
  member("game", report.game);
  member("filesRead", report.filesRead);
}

// An armor's variants, written straight as text: nearly all of a large report (see json_writer.h).
void Form(JsonWriter& json, const FormRef& form) {
  // Writes only the two members, not the braces, so the caller must have opened an object and must
  // close it. That lets ArmorVariantsText add more members after them. The keys match those of the
  // Form that returns a Json.
  json.Key("formId").String(FormIdValue(form.formId)).Key("editorId");
  form.editorId ? json.String(*form.editorId) : json.Null();
}

void OptionalString(JsonWriter& json, const std::optional<std::string>& text) {
  text ? json.String(*text) : json.Null();
}

void Strings(JsonWriter& json, const std::vector<std::string>& texts) {
  json.BeginArray();
  for (const std::string& text : texts) json.String(text);
  json.EndArray();
}

// Writes a complete object, so it may be called only where a value is expected, such as inside an
// open array. Path, sourcePath and a step's key are null when unset, while previewExpected is left
// out.
void Write(JsonWriter& json, const ModelAnswer& model) {
  json.BeginObject().Key("model").String(model.model).Key("path");
  OptionalString(json, model.path);
  json.Key("sourcePath");
  OptionalString(json, model.sourcePath);
  json.Key("from").String(model.from).Key("tried").BeginArray();
  // Steps keep the order of the vector. A step with nothing found still gets an empty found array,
  // which the page reads as "not there".
  for (const TriedKey& tried : model.tried) {
    json.BeginObject().Key("group").String(tried.group).Key("key");
    OptionalString(json, tried.key);
    json.Key("found");
    Strings(json, tried.found);
    json.EndObject();
  }
  json.EndArray();
  if (model.previewExpected) json.Key("previewExpected").String(*model.previewExpected);
  json.EndObject();
}

void Write(JsonWriter& json, const VariantAnswer& variant) {
  json.BeginObject().Key("addon").String(variant.addon).Key("races").BeginArray();
  for (const FormRef& race : variant.races) {
    json.BeginObject();
    Form(json, race);
    json.EndObject();
  }
  json.EndArray();
  // The condition tests whether the optional holds a value, not a flag inside it. Group, source,
  // racesFrom and models are written only then, so an unpaired variant has just addon and races,
  // and the page checks for the keys before using them.
  if (const std::optional<PairedVariant>& paired = variant.paired) {
    json.Key("group").String(paired->group).Key("source").BeginObject();
    Form(json, paired->source);
    json.EndObject().Key("racesFrom");
    Strings(json, paired->racesFrom);
    // Stands beside the empty list to explain it; the page shows it only when the variant has no
    // races.
    if (paired->racesWhyNone) json.Key("racesWhyNone").String(*paired->racesWhyNone);
    json.Key("models").BeginArray();
    for (const ModelAnswer& model : paired->models) Write(json, model);
    json.EndArray();
  }
  json.EndObject();
}

// A top-level list's element as the report writes it, indented from column 0.
template <class T>
std::string ElementText(const T& element) {
  return JsonText(ToJson(element), 2);
}

// Preferred over the template for armors, so their text goes to the stream without a Json value
// being built first.
std::string ElementText(const ArmorVariants& armor) { return ArmorVariantsText(armor); }

template <class T>
struct IsList : std::false_type {};
// Matches std::vector only. Callers strip const and reference with decay first, as a reference
// type would fall to the false case above.
template <class T>
struct IsList<std::vector<T>> : std::true_type {};

}  // namespace

Json ToJson(const DirectivesSection& directives) {
  return Json{{"mods", List(directives.mods)},
              {"unreadFiles", List(directives.unreadFiles)},
              {"groups", List(directives.groups)},
              {"fallbackCycles", List(directives.fallbackCycles)}};
}

Json ToJson(const MeshesSection& meshes) {
  return Json{{"archives", List(meshes.archives)}, {"groups", List(meshes.groups)}};
}

// The anchor made here becomes the id of the armor's section on the page. The variants member is
// written as the outcome holds it, while each addon brings its own reason when it is not eligible.
Json ToJson(const ArmorOutcome& armor) {
  Json value = Linked(armor.armor, ArmorAnchor(armor.armor.formId));
  value["variants"] = armor.variants;
  value["why"] = armor.why;
  value["addons"] = List(armor.addons);
  return value;
}

// Keys and values must alternate, and each Begin needs its End before the text is returned, or the
// result is not valid JSON. The note is written only when there is one.
std::string ArmorVariantsText(const ArmorVariants& armor) {
  std::string text;
  JsonWriter json(text);
  json.BeginObject();
  Form(json, armor.armor);
  json.Key("anchor").String(ArmorAnchor(armor.armor.formId));
  if (armor.note) json.Key("note").String(*armor.note);
  json.Key("variants").BeginArray();
  for (const VariantAnswer& variant : armor.variants) Write(json, variant);
  json.EndArray().EndObject();
  return text;
}

// Goes through the text so that the shape of an armor is defined once. The price is a write and a
// parse per armor, and parse throws if the text is not valid JSON.
Json ToJson(const ArmorVariants& armor) { return Json::parse(ArmorVariantsText(armor)); }

Json ToJson(const RaceAnswer& race) {
  Json value = Linked(race.race, RaceAnchor(race.race.formId));
  value["namedIn"] = List(race.namedIn);
  value["groups"] = race.groups;
  value["standsFor"] = Forms(race.standsFor);
  // The key appears only when there is a reason, and the page shows its "No armor can serve it"
  // line when it finds the key.
  if (race.why) value["why"] = *race.why;
  value["served"] = List(race.served);
  value["notServed"] = List(race.notServed);
  return value;
}

// Holds the whole report in memory at once, armors included; WriteReportJson avoids that for the
// lists.
Json ReportJson(const Report& report) {
  Json json = Json::object();
  ForEachTopLevel(report, [&](const char* key, const auto& value) {
    // The choice has to be made at compile time: with a plain if both branches would be compiled
    // for each member, and ToJson takes no vector.
    if constexpr (IsList<std::decay_t<decltype(value)>>::value) {
      json[key] = List(value);
    } else {
      json[key] = ToJson(value);
    }
  });
  return json;
}

// Writes the braces, commas and top-level keys by hand and leaves the values to the converters.
// The stream's state is not checked here, so a caller that must know of a failed write has to look
// at it afterwards.
void WriteReportJson(std::ostream& out, const Report& report) {
  out << "{";
  bool firstKey = true;
  ForEachTopLevel(report, [&](const char* key, const auto& value) {
    // The separator comes before each key instead of after each value, so no comma is left at the
    // end. The first member gets a newline and two spaces, the later ones a comma before them.
    out << (firstKey ? "\n  " : ",\n  ") << JsonText(Json(key)) << ": ";
    firstKey = false;
    if constexpr (IsList<std::decay_t<decltype(value)>>::value) {
      if (!value.empty()) {
        // Each element made, written and dropped in turn: the whole list never stands as JSON.
        out << "[";
        bool firstElement = true;
        for (const auto& element : value) {
          // Elements start in column 0 although their key is indented, which makes no difference
          // to a JSON reader. For two elements this writes a newline and the first, then a comma,
          // a newline and the second.
          out << (firstElement ? "\n" : ",\n") << ElementText(element);
          firstElement = false;
        }
        out << "\n  ]";
        // Leaves only the callback, so the walk goes on with the next member. An empty list skips
        // this block and is written as [] below.
        return;
      }
      out << JsonText(Json::array(), 2);
    } else {
      // A member that is not a list is built whole before it is written. For outcomes that
      // includes its list of armors, which is not streamed element by element.
      out << JsonText(ToJson(value), 2);
    }
  });
  out << "\n}\n";
}

}  // namespace rmf::preview
