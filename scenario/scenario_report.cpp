// A short human-readable account of what the plugin did in a scenario, for the demo.
#include <cstdio>
#include <sstream>

#include "scenario/scenario.h"
#include "sim/object_registry.h"

namespace rmf::sim::scenario {

// Most of the account is read from the dump tree, so Run must have built it in full. `log` adds
// what the tree is not asked for here: the load error and the addon counts from before the steps.
// Without a plugin the report is one line.
std::string Report(const Json& dump, const PlayLog& log) {
  std::ostringstream out;
  if (!log.plugin) {
    out << "The plugin did not load: " << log.pluginError << "\n";
    return out.str();
  }
  for (const Json& query : dump["queries"]) {
    out << "Query (runtime " << query["runtimeVersion"].get<std::string>() << (query["editor"] != 0 ? ", editor" : "")
        << "): " << (query["accepted"].get<bool>() ? "accepted" : "declined") << ", plugin "
        << (query["name"].is_string() ? query["name"].get<std::string>() : "(no name)") << " version "
        << query["pluginVersion"] << "\n";
  }
  for (const Json& load : dump["loads"])
    out << "Load: " << (load["accepted"].get<bool>() ? "accepted" : "declined") << "\n";
  out << "Menu sinks registered: " << dump["sinks"].size() << "; GetIsRace jumps to the "
      << dump["getIsRacePatch"]["jumpsTo"].get<std::string>() << "\n";
  for (const Json& event : dump["menuEvents"]) {
    out << "Menu \"" << event["name"].get<std::string>() << "\" "
        << (event["opening"].get<bool>() ? "opened" : "closed") << "\n";
  }

  for (const auto& [armor, before] : log.addonsBefore) {
    const Json& addons = dump["armors"][armor];
    // The old count doubles as the index of the first new addon, which holds because variants are
    // appended behind the existing ones. With 2 before and 5 now, it prints "3 variants added" and
    // lists indices 2, 3 and 4.
    if (addons.size() == before) continue;
    out << "Armor " << armor << ": " << before << " addons, " << addons.size() - before << " variants added\n";
    for (std::size_t i = before; i < addons.size(); ++i) {
      const std::string name = addons[i].get<std::string>();
      // An addon that the dump does not describe gives an empty object, and then only its name is
      // printed.
      const Json& addon = dump["addons"].value(name, Json::object());
      out << "  " << name;
      if (addon.contains("additionalRaces")) {
        out << " races [";
        for (std::size_t r = 0; r < addon["additionalRaces"].size(); ++r)
          out << (r ? ", " : "") << addon["additionalRaces"][r].get<std::string>();
        out << "] models [";
        for (std::size_t m = 0; m < addon["models"].size(); ++m)
          out << (m ? ", " : "") << addon["models"][m].get<std::string>();
        out << "]";
      }
      out << "\n";
    }
  }
  for (const auto& [name, list] : dump["lists"].items()) {
    // Only lists created during the run count as merged; the scenario's own lists and empty ones
    // are passed over.
    if (!IsCreatedFormName(name) || list["entries"].empty()) continue;
    out << "Merged " << name << ": " << list["entries"].size() << " entries\n";
  }
  for (const auto& [name, form] : dump["collected"].items()) {
    // A form is worth a line only when its list is a created one, that is, when it was pointed
    // away from the lists the scenario gave it.
    if (IsCreatedFormName(form["list"].get<std::string>()))
      out << "Form " << name << " now refers to " << form["list"].get<std::string>() << "\n";
  }
  for (const Json& evaluation : dump["getIsRace"]) {
    char value[32];
    // Two fixed decimals without touching the stream's number format. A value too long for the
    // buffer is cut short, not written past its end.
    std::snprintf(value, sizeof value, "%0.2f", evaluation["result"].get<double>());
    // The key exists only for steps that set it, hence the default.
    const std::string subject = evaluation.value("nullSubject", false)
                                    ? "no subject"
                                    : "subject of " + evaluation["subjectRace"].get<std::string>();
    out << "GetIsRace(" << subject << ", " << evaluation["race"].get<std::string>() << ") on the "
        << evaluation["thread"].get<std::string>() << " thread = " << value
        << (evaluation["report"].get<bool>() ? " (report asked)" : "") << "\n";
  }
  for (const Json& line : dump["console"]) out << "Console: " << line.get<std::string>() << "\n";
  const Json& heap = dump["heap"];
  out << "Game heap: " << heap["allocations"] << " allocations, " << heap["frees"] << " frees, "
      << heap["failedAllocations"] << " failed\n";
  const Json& pluginHeap = dump["pluginHeap"];
  out << "Plugin's own heap: peak " << pluginHeap["peakBytes"] << " bytes, " << pluginHeap["liveBytes"]
      << " bytes live at the end, " << pluginHeap["allocations"] << " allocations\n";
  for (const Json& diagnostic : dump["diagnostics"]) out << "Problem: " << diagnostic.get<std::string>() << "\n";
  // "notes" may be absent, and the count is tested before the first note is read, since with none
  // there is no element 0.
  if (dump.contains("notes") && dump["notes"]["count"].get<std::size_t>() > 0) {
    out << "Notes (assumptions no known fact of the game settles, docs/shared-assumptions.md): "
        << dump["notes"]["count"].get<std::size_t>() << ", the first: " << dump["notes"]["first"][0].get<std::string>()
        << "\n";
  }
  return out.str();
}

}  // namespace rmf::sim::scenario
