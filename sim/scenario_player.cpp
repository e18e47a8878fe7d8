// Plays a scenario's steps against the loaded plugin copy and records what the game saw.
#include <windows.h>

#include "sim/checked_call.h"
#include "sim/game.h"
#include "sim/scenario.h"

namespace rmf::sim::scenario {
namespace {

// Turns the status bits of a checked call into text and, for any non-zero status, marks the log.
// The mark is never cleared by later good calls, and Run turns it into exit code 1. A status with
// the stack and direction bits set gives "stack unbalanced, direction flag left set".
std::string CallingForm(std::uint32_t status, PlayLog& log) {
  if (status == 0) return "kept";
  log.callingFormBroken = true;
  std::string text;
  if (status & kStackUnbalanced) text += "stack unbalanced";
  // The comma goes in only when text is already there, so whichever bit comes first starts the
  // sentence without one.
  auto add = [&text](const char* what) { text += std::string(text.empty() ? "" : ", ") + what; };
  if (status & kRegistersClobbered) add("callee-saved registers changed");
  if (status & kDirectionFlagSet) add("direction flag left set");
  if (status & kX87StackNotEmpty) add("x87 registers left loaded");
  return text;
}

// Query and Load get the module through here, so a plugin that failed to load ends the scenario
// with its load error instead of an access to an empty optional.
const PluginModule& Plugin(const PlayLog& log, const std::string& step) {
  if (!log.plugin)
    throw ScenarioError("step \"" + step + "\" needs the plugin, which did not load: " + log.pluginError);
  return *log.plugin;
}

// A step may leave out both values: the runtime version then defaults to the simulated game's own
// and the editor flag to 0. Each query adds its own entry to the log, so a scenario can query
// several times with different versions.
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

// Does not require an earlier query step, so a scenario can also play a load without one.
void Load(PlayLog& log) {
  const LoadOutcome outcome = LoadPlugin(Plugin(log, "load"));
  log.loads.push_back(Json{{"accepted", outcome.accepted}, {"callingForm", CallingForm(outcome.callStatus, log)}});
}

// Sends one event to the registered sinks and records their results in call order. It does not ask
// for the plugin, so with no sinks the step simply logs an empty result list.
void Menu(const Json& step, PlayLog& log) {
  const std::string name = step.at("name").get<std::string>();
  const bool opening = step.value("opening", true);
  Json results = Json::array();
  std::string form = "kept";
  for (const SinkCall& call : SendMenuEvent(name, opening)) {
    results.push_back(call.result);
    // Only broken calls replace the text, so a later good call cannot hide an earlier broken one.
    // If several sinks break the form, the text of the last one is kept.
    if (call.callStatus != 0) form = CallingForm(call.callStatus, log);
  }
  log.menuEvents.push_back(Json{{"name", name}, {"opening", opening}, {"results", results}, {"callingForm", form}});
}

void GetIsRace(const Json& step, PlayLog& log) {
  auto* subjectRace = static_cast<RaceForm*>(ResolveForm(step.value("subjectRace", Json()), "getIsRace subject race"));
  auto* race = static_cast<RaceForm*>(ResolveForm(step.value("race", Json()), "getIsRace race"));
  const bool report = step.value("report", false);
  const std::string thread = step.value("thread", std::string("main"));
  // Checked before the call, because the choice below treats anything other than "main" as a new
  // thread and a misspelt name would go unnoticed.
  if (thread != "main" && thread != "new") throw ScenarioError("getIsRace thread is \"main\" or \"new\"");
  const GetIsRaceOutcome outcome =
      EvaluateGetIsRace(subjectRace, race, report, thread == "main" ? EvaluationThread::Main : EvaluationThread::New);
  // Both the answer and whether the game's own function ran are logged, so a scenario can tell an
  // answer from the plugin from one that the game gave.
  log.getIsRace.push_back(Json{{"subjectRace", NameOf(subjectRace)},
                               {"race", NameOf(race)},
                               {"report", report},
                               {"thread", thread},
                               {"result", outcome.result},
                               {"returned", outcome.returned},
                               {"ranGameFunction", outcome.ranOriginal},
                               {"callingForm", CallingForm(outcome.callStatus, log)}});
}

// ResolveForm returns an untyped pointer, so the kind must be checked before the cast; a form of
// another kind would otherwise be read with the list's layout.
ListForm* ListOf(const Json& step) {
  void* list = ResolveForm(step.at("list"), step.value("do", std::string()) + " list");
  if (KindOf(list) != ObjectKind::List)
    throw ScenarioError(step.value("do", std::string()) + ": " + NameOf(list) + " is not a list");
  return static_cast<ListForm*>(list);
}

// Runs one step, chosen by its "do" value. A missing required key throws from at(), and an unknown
// action or mode throws ScenarioError; either way SimMain ends the run with exit code 2, before
// any dump is written.
void PlayStep(const Json& step, PlayLog& log) {
  const std::string action = step.at("do").get<std::string>();
  if (action == "query") {
    Query(step, log);
  } else if (action == "load") {
    Load(log);
  } else if (action == "menu") {
    Menu(step, log);
  } else if (action == "getIsRace") {
    GetIsRace(step, log);
  } else if (action == "listAppend") {
    ListAppend(ListOf(step), ResolveForm(step.at("entry"), "listAppend entry"));
  } else if (action == "listRemove") {
    // Removing an entry that is not there is treated as a mistake in the scenario, not as a step
    // with no effect.
    if (!ListRemove(ListOf(step), ResolveForm(step.at("entry"), "listRemove entry"))) {
      throw ScenarioError("listRemove: the entry is not in the list");
    }
  } else if (action == "listSetSecond") {
    const Json entries = step.value("entries", Json());
    // Missing or null "entries" passes no array at all, whereas [] passes an empty one. The two
    // must stay separate, as the list dump also distinguishes them.
    if (entries.is_null()) {
      ListSetSecondArray(ListOf(step), std::nullopt);
    } else {
      std::vector<void*> forms;
      for (const Json& entry : entries) forms.push_back(ResolveForm(entry, "listSetSecond entry"));
      ListSetSecondArray(ListOf(step), forms);
    }
  } else if (action == "wait") {
    const double seconds = step.at("seconds").get<double>();
    // The range check comes before the cast, so the product always fits a DWORD: 0.25 seconds
    // becomes 250 ms, and the upper limit 600000 ms. Sleep blocks only this thread, so other
    // threads can go on working meanwhile.
    if (seconds < 0 || seconds > 600) throw ScenarioError("wait: seconds must lie between 0 and 600");
    Sleep(static_cast<DWORD>(seconds * 1000.0));
  } else if (action == "heapFailNth") {
    FailNthAllocation(ParseWord(step.at("n"), "heapFailNth n"));
  } else if (action == "heapFailAll") {
    FailAllAllocations();
  } else if (action == "heapStopFailing") {
    StopFailingAllocations();
  } else if (action == "addonFactory") {
    const std::string mode = step.at("mode").get<std::string>();
    if (mode == "normal") {
      SetAddonFactoryMode(AddonFactoryMode::Normal);
    } else if (mode == "null") {
      SetAddonFactoryMode(AddonFactoryMode::ReturnNull);
    } else if (mode == "nonAddon") {
      SetAddonFactoryMode(AddonFactoryMode::ReturnNonAddon);
    } else {
      throw ScenarioError("addonFactory mode is \"normal\", \"null\" or \"nonAddon\"");
    }
  } else {
    throw ScenarioError("unknown step \"" + action + "\"");
  }
}

}  // namespace

// Stores each armor's name and addon count as the baseline for later comparison. It needs the data
// handler that BuildGame sets up, and must run before PlaySteps. Only the count is kept, not the
// addons themselves.
void RecordArmorsBefore(PlayLog& log) {
  const HostArray& armors = CurrentDataHandler()->armors;
  for (std::uint32_t i = 0; i < armors.count; ++i) {
    const auto* armor = static_cast<const ArmorForm*>(armors.slots[i]);
    log.addonsBefore.emplace_back(NameOf(armor), armor->addons.count);
  }
}

// Steps run strictly in order and each sees what earlier ones changed. An exception skips the
// remaining steps.
void PlaySteps(const Json& steps, PlayLog& log) {
  for (const Json& step : steps) PlayStep(step, log);
}

}  // namespace rmf::sim::scenario
