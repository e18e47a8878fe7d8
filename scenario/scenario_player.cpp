// Plays a scenario's steps against the loaded plugin copy and records what the game saw.
#include <windows.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "scenario/scenario.h"
#include "sim/checks/checked_call.h"
#include "sim/game.h"
#include "sim/game_array.h"

namespace rmf::sim::scenario {
namespace {

// Turns the status bits of a checked call into text for the log. It also sets `callingFormBroken`,
// which nothing here clears again, so one broken call anywhere makes Run's exit status 1 at least.
// With kStackUnbalanced and kDirectionFlagSet both set, the text is "stack unbalanced, direction
// flag left set".
std::string CallingForm(std::uint32_t status, PlayLog& log) {
  if (status == 0) return "kept";
  log.callingFormBroken = true;
  std::string text;
  if (status & kStackUnbalanced) text += "stack unbalanced";
  // Puts the comma in only when something was already written, so the text reads right whichever
  // bit comes first.
  auto add = [&text](const char* what) { text += std::string(text.empty() ? "" : ", ") + what; };
  if (status & kRegistersClobbered) add("callee-saved registers changed");
  if (status & kDirectionFlagSet) add("direction flag left set");
  if (status & kX87StackNotEmpty) add("x87 registers left loaded");
  return text;
}

// Steps that call into the plugin get it through here, so a failed load stops the scenario at the
// first such step, with the loader's own error in the message. The reference points into `log` and
// is good as long as `log.plugin` is not replaced.
const PluginModule& Plugin(const PlayLog& log, const std::string& step) {
  if (!log.plugin)
    throw ScenarioError("step \"" + step + "\" needs the plugin, which did not load: " + log.pluginError);
  return *log.plugin;
}

// Without fields this asks as the simulated runtime version and not as the editor. A plugin that
// gives no name is logged with a JSON null, which Report prints as "(no name)".
void Query(const Json& step, PlayLog& log) {
  const std::uint32_t runtime =
      ParseWord(step.value("runtimeVersion", Json(addr::kRuntimeVersion)), "query runtime version");
  const std::uint32_t editor = ParseWord(step.value("editor", Json(0)), "query editor flag");
  const QueryOutcome outcome = QueryPlugin(Plugin(log, "query"), runtime, editor);
  log.queries.push_back(Json{{"runtimeVersion", FormIdText(runtime)},
                             {"editor", editor},
                             {"accepted", outcome.accepted},
                             {"infoVersion", outcome.infoVersion},
                             {"name", outcome.name ? Json(*outcome.name) : Json()},
                             {"pluginVersion", outcome.pluginVersion},
                             {"callingForm", CallingForm(outcome.callStatus, log)}});
}

void Load(PlayLog& log) {
  const LoadOutcome outcome = LoadPlugin(Plugin(log, "load"));
  log.loads.push_back(Json{{"accepted", outcome.accepted}, {"callingForm", CallingForm(outcome.callStatus, log)}});
}

// One event yields one call per sink, and `results` keeps their order. The entry has a single
// calling form for all of them: it stays "kept" unless a call broke it, and when several did, the
// last one's text stands. With statuses 0, broken, 0 the entry shows the second call's text.
void Menu(const Json& step, PlayLog& log) {
  const std::string name = step.at("name").get<std::string>();
  const bool opening = step.value("opening", true);
  Json results = Json::array();
  std::string form = "kept";
  for (const SinkCall& call : SendMenuEvent(name, opening)) {
    results.push_back(call.result);
    if (call.callStatus != 0) form = CallingForm(call.callStatus, log);
  }
  log.menuEvents.push_back(Json{{"name", name}, {"opening", opening}, {"results", results}, {"callingForm", form}});
}

// Contradictory fields are refused before any subject is created, so a step either describes one
// clear subject or fails. The logged entry is what Report and a scenario's "expect" block get to
// see of the evaluation.
void GetIsRace(const Json& step, PlayLog& log) {
  // Without a subject: a condition the game runs with no reference to run it on.
  const bool nullSubject = step.value("nullSubject", false);
  if (nullSubject && step.contains("subjectRace")) throw ScenarioError("getIsRace: nullSubject has no subjectRace");
  auto* subjectRace = static_cast<RaceForm*>(ResolveForm(step.value("subjectRace", Json()), "getIsRace subject race"));
  auto* race = static_cast<RaceForm*>(ResolveForm(step.value("race", Json()), "getIsRace race"));
  const bool report = step.value("report", false);
  const std::string thread = step.value("thread", std::string("main"));
  if (thread != "main" && thread != "new") throw ScenarioError("getIsRace thread is \"main\" or \"new\"");
  // The subject's form type: an actor unless the step says otherwise; a plain reference holds no race.
  const std::uint32_t subjectType =
      ParseWord(step.value("subjectType", Json(addr::kActorFormType)), "getIsRace subjectType");
  // Checked before the cast to one byte below, which would otherwise quietly turn 0x13E into 0x3E,
  // another form type.
  if (subjectType > 0xFF) throw ScenarioError("getIsRace subjectType is one byte");
  if (nullSubject && step.contains("subjectType")) throw ScenarioError("getIsRace: nullSubject has no subjectType");
  const bool plainReference = subjectType == addr::kPlainReferenceFormType;
  if (plainReference && step.contains("subjectRace"))
    throw ScenarioError("getIsRace: a plain reference (subjectType 0x3D) has no subjectRace");
  // One of three subjects: none at all, a plain reference, or a new subject with the given race
  // and type byte. A null `subjectRace` is passed on as it is when the step names no race.
  ConditionSubject* subject = nullSubject ? nullptr
                              : plainReference
                                  ? reinterpret_cast<ConditionSubject*>(CreatePlainReference())
                                  : CreateConditionSubject(subjectRace, static_cast<std::uint8_t>(subjectType));
  const GetIsRaceOutcome outcome =
      EvaluateGetIsRaceOn(subject, race, report, thread == "main" ? EvaluationThread::Main : EvaluationThread::New);
  Json entry{{"subjectRace", NameOf(subjectRace)},
             {"race", NameOf(race)},
             {"report", report},
             {"thread", thread},
             {"result", outcome.result},
             {"returned", outcome.returned},
             {"ranGameFunction", outcome.ranOriginal},
             {"callingForm", CallingForm(outcome.callStatus, log)}};
  // These two keys appear only when the step used them, so readers of the entry must allow for
  // their absence, as Report does with a default of false.
  if (nullSubject) entry["nullSubject"] = true;
  if (step.contains("subjectType")) entry["subjectType"] = subjectType;
  log.getIsRace.push_back(std::move(entry));
}

// Callers cast the returned pointer with static_cast, which checks nothing at run time. The kind
// comparison here is what makes that cast valid, so a new kind of form in a step should come
// through here as well.
void* FormOfKind(const Json& reference, ObjectKind kind, const std::string& what) {
  void* form = ResolveForm(reference, what);
  if (KindOf(form) != kind) throw ScenarioError(what + ": " + NameOf(form) + " is not a " + KindName(kind));
  return form;
}

ListForm* ListOf(const Json& step) {
  return static_cast<ListForm*>(
      FormOfKind(step.at("list"), ObjectKind::List, step.at("do").get<std::string>() + " list"));
}

ListReferrerForm* ListReferrerOf(const Json& step) {
  return static_cast<ListReferrerForm*>(
      FormOfKind(step.at("form"), ObjectKind::ListReferrer, step.at("do").get<std::string>() + " form"));
}

// Occurrences and call numbers count from 1, so 0 is an error and not "the first". Parsing goes
// through ParseWord, so the strings "3" and "0x3" work like the number 3.
std::uint32_t Ordinal(const Json& value, const std::string& what) {
  const std::uint32_t ordinal = ParseWord(value, what);
  if (ordinal == 0) throw ScenarioError(what + " counts from 1");
  return ordinal;
}

// Without "occurrence" the first one goes. ListRemove returning false means that the list holds
// the entry fewer times than asked, which is treated as a mistake in the scenario.
void ListRemoveStep(const Json& step, PlayLog&) {
  const std::uint32_t occurrence = Ordinal(step.value("occurrence", Json(1)), "listRemove occurrence");
  if (!ListRemove(ListOf(step), ResolveForm(step.at("entry"), "listRemove entry"), occurrence))
    throw ScenarioError("listRemove: the list holds the entry fewer than " + std::to_string(occurrence) + " times");
}

// A null or absent "entries" passes nullopt, while an empty array passes an empty vector: the two
// are different requests and must not be merged.
void ListSetSecondStep(const Json& step, PlayLog&) {
  const Json entries = step.value("entries", Json());
  if (entries.is_null()) {
    ListSetSecondArray(ListOf(step), std::nullopt);
  } else {
    std::vector<void*> forms;
    for (const Json& entry : entries) forms.push_back(ResolveForm(entry, "listSetSecond entry"));
    ListSetSecondArray(ListOf(step), forms);
  }
}

// Looks through the whole array first, because a form that is already there would otherwise be
// entered twice.
void FormArrayAddStep(const Json& step, PlayLog&) {
  ListReferrerForm* form = ListReferrerOf(step);
  const std::vector<void*> present = GameArrayElements(CurrentDataHandler()->forms);
  if (std::find(present.begin(), present.end(), form) != present.end())
    throw ScenarioError("formArrayAdd: " + NameOf(form) + " is already in the data handler's form array");
  AddToFormArray(form);
}

// "list" must be present, but it may be null to give the form no list. ListOf is called only for a
// value that is not null, since it insists on a form of the list kind.
void ListReferrerSetListStep(const Json& step, PlayLog&) {
  const Json& list = step.at("list");
  ListReferrerFormSetList(ListReferrerOf(step), list.is_null() ? nullptr : ListOf(step));
}

// Blocks the playing thread while other threads run on. The range check comes before the cast
// because a negative double has no valid DWORD value; 600 seconds become 600000 ms, which fits.
// Fractions of a millisecond are cut off: 2.5 gives 2500 and 0.0005 gives 0.
void WaitStep(const Json& step, PlayLog&) {
  const double seconds = step.at("seconds").get<double>();
  if (seconds < 0 || seconds > 600) throw ScenarioError("wait: seconds must lie between 0 and 600");
  Sleep(static_cast<DWORD>(seconds * 1000.0));
}

// One allocation number, or several: each counted from this step.
void HeapFailNthStep(const Json& step, PlayLog&) {
  // A single number is wrapped into an array so that one loop serves both forms. The set drops
  // duplicates and order: [3, 1, 3] becomes {1, 3}.
  const Json& n = step.at("n");
  std::set<std::uint32_t> ordinals;
  for (const Json& ordinal : n.is_array() ? n : Json::array({n})) ordinals.insert(Ordinal(ordinal, "heapFailNth n"));
  FailAllocations(ordinals);
}

// `mode` for every call, `calls` naming the mode of single calls counted from this step.
void FactoryStep(const Json& step, Factory factory, const char* otherKind) {
  const std::string what = step.at("do").get<std::string>();
  auto modeNamed = [&](const Json& name) {
    if (name == "normal") return FactoryMode::Normal;
    if (name == "null") return FactoryMode::ReturnNull;
    if (name == otherKind) return FactoryMode::ReturnOtherKind;
    throw ScenarioError(what + " mode is \"normal\", \"null\" or \"" + otherKind + "\", not " + name.dump());
  };
  const FactoryMode mode = modeNamed(step.value("mode", Json("normal")));
  const Json calls = step.value("calls", Json::object());
  if (!calls.is_object()) throw ScenarioError(what + " calls: an object from call number to mode");
  std::map<std::uint32_t, FactoryMode> byCall;
  // JSON object keys are strings, so the number goes back into a Json value and through
  // ParseWord's string branch.
  for (const auto& [number, name] : calls.items())
    byCall[Ordinal(Json(number), what + " call number")] = modeNamed(name);
  SetFactoryMode(factory, mode, byCall);
}

struct StepKind {
  const char* name;
  std::vector<std::string> fields;  // besides "do"; any other is refused, so a misspelt one shows
  std::function<void(const Json&, PlayLog&)> play;
};

// The table that PlayStep goes by, built once at the first call. A new step needs a row here, and
// a new field must be added to its row as well as read in its function, or PlayStep refuses it.
const std::vector<StepKind>& StepKinds() {
  static const std::vector<StepKind> kinds = {
      {"query", {"runtimeVersion", "editor"}, &Query},
      {"load", {}, [](const Json&, PlayLog& log) { Load(log); }},
      {"menu", {"name", "opening"}, &Menu},
      {"getIsRace", {"subjectRace", "nullSubject", "subjectType", "race", "report", "thread"}, &GetIsRace},
      {"listAppend",
       {"list", "entry"},
       [](const Json& step, PlayLog&) { ListAppend(ListOf(step), ResolveForm(step.at("entry"), "listAppend entry")); }},
      {"listRemove", {"list", "entry", "occurrence"}, &ListRemoveStep},
      {"listSetSecond", {"list", "entries"}, &ListSetSecondStep},
      {"formArrayAdd", {"form"}, &FormArrayAddStep},
      {"collectedSetList", {"form", "list"}, &ListReferrerSetListStep},
      {"wait", {"seconds"}, &WaitStep},
      {"heapFailNth", {"n"}, &HeapFailNthStep},
      {"heapFailAll", {}, [](const Json&, PlayLog&) { FailAllAllocations(); }},
      {"heapStopFailing", {}, [](const Json&, PlayLog&) { StopFailingAllocations(); }},
      {"addonFactory",
       {"mode", "calls"},
       [](const Json& step, PlayLog&) { FactoryStep(step, Factory::Addon, "nonAddon"); }},
      {"listFactory",
       {"mode", "calls"},
       [](const Json& step, PlayLog&) { FactoryStep(step, Factory::List, "nonList"); }},
  };
  return kinds;
}

// Field names are checked against the row before the step is played, so a misspelt field stops the
// scenario before that step changes the game. Values are checked later, by the step's own
// function.
void PlayStep(const Json& step, PlayLog& log) {
  const std::string action = step.at("do").get<std::string>();
  for (const StepKind& kind : StepKinds()) {
    if (action != kind.name) continue;
    for (const auto& [field, value] : step.items()) {
      if (field != "do" && std::find(kind.fields.begin(), kind.fields.end(), field) == kind.fields.end())
        throw ScenarioError("step \"" + action + "\" has no field \"" + field + "\"");
    }
    kind.play(step, log);
    return;
  }
  throw ScenarioError("unknown step \"" + action + "\"");
}

// The text that CallingForm returns is dropped on purpose: it is called for its other effect,
// marking the log when the plugin broke a calling form while handling a start-up message.
void StartGameLogged(PlayLog& log) {
  StartGame();
  for (const SentMessage& message : SentMessages()) CallingForm(message.callStatus, log);
}

}  // namespace

// Keeps the name and addon count of each armor in array order. Report uses the count as the index
// of the first added addon, so this has to run before any step lets the plugin append.
void RecordArmorsBefore(PlayLog& log) {
  const HostArray& armors = CurrentDataHandler()->armors;
  for (std::uint32_t i = 0; i < armors.count; ++i) {
    const auto* armor = static_cast<const ArmorForm*>(armors.slots[i]);
    log.addonsBefore.emplace_back(NameOf(armor), armor->addons.count);
  }
}

// The script extender loads its plugins before the game's WinMain runs: the game starts (its
// cells, InputLoaded, DataLoaded) before anything that is not the plugin's query or load.
void PlaySteps(const Json& steps, PlayLog& log) {
  for (const Json& step : steps) {
    const std::string action = step.value("do", std::string());
    // The test is made before each step, but the start happens once. In query, load, menu, load
    // the game starts just before "menu", and the last load meets a running game. With only query
    // and load steps it is not started here.
    if (action != "query" && action != "load" && !GameStarted()) StartGameLogged(log);
    PlayStep(step, log);
  }
}

}  // namespace rmf::sim::scenario
