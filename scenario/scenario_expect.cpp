// Partial matching of a dump against a scenario's "expect" block.
#include "scenario/scenario.h"

namespace rmf::sim::scenario {

// Walks the expected value and the actual one together and returns a line for each mismatch, with
// its slash-separated path. Objects match partially: {"a":1} accepts {"a":1,"b":2}. Arrays must
// agree in length and are then compared index by index. An empty result means a match.
std::vector<std::string> MatchExpectation(const Json& expected, const Json& actual, const std::string& path) {
  const std::string here = path.empty() ? "(dump)" : path;
  if (expected.is_object()) {
    if (!actual.is_object()) return {here + ": expected an object, got " + JsonText(actual)};
    std::vector<std::string> mismatches;
    for (const auto& [key, value] : expected.items()) {
      if (!actual.contains(key)) {
        mismatches.push_back(path + "/" + key + ": missing");
        continue;
      }
      for (std::string& m : MatchExpectation(value, actual[key], path + "/" + key)) mismatches.push_back(std::move(m));
    }
    return mismatches;
  }
  if (expected.is_array()) {
    if (!actual.is_array() || actual.size() != expected.size()) {
      return {here + ": expected " + JsonText(expected) + ", got " + JsonText(actual)};
    }
    std::vector<std::string> mismatches;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      for (std::string& m : MatchExpectation(expected[i], actual[i], path + "/" + std::to_string(i)))
        mismatches.push_back(std::move(m));
    }
    return mismatches;
  }
  // Numbers are compared as doubles, so 1 matches 1.0, while the string "1" does not match the
  // number 1.
  const bool equal =
      expected.is_number() && actual.is_number() ? expected.get<double>() == actual.get<double>() : expected == actual;
  if (equal) return {};
  return {here + ": expected " + JsonText(expected) + ", got " + JsonText(actual)};
}

}  // namespace rmf::sim::scenario
