// Reading a scenario file and the value forms it uses.
#include <cctype>
#include <fstream>
#include <sstream>

#include "scenario/scenario.h"
#include "sim/object_registry.h"

namespace rmf::sim::scenario {

// Both failures, an unreadable file and bad JSON, come out as ScenarioError with the path in the
// message, since the parser's own error knows only positions in the text.
Json ReadScenarioFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ScenarioError("cannot open the scenario " + path);
  std::stringstream text;
  text << in.rdbuf();
  try {
    return Json::parse(text.str());
  } catch (const nlohmann::json::exception& e) {
    throw ScenarioError("the scenario " + path + " is not valid JSON: " + e.what());
  }
}

// Bytes that are not valid UTF-8 are written as the replacement character; the default handler
// would throw. A negative indent gives one line.
std::string JsonText(const Json& value, int indent) {
  return value.dump(indent, ' ', false, Json::error_handler_t::replace);
}

// Strings are read in base 0, so the prefix decides: "0x3D" is 61, "61" is 61 and "010" is octal
// 8. The whole string must be used and fit 32 bits, so "12abc" is refused.
std::uint32_t ParseWord(const Json& value, const std::string& what) {
  if (value.is_number_unsigned()) return value.get<std::uint32_t>();
  if (value.is_number_integer()) return static_cast<std::uint32_t>(value.get<std::int64_t>());
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  if (value.is_string()) {
    const std::string text = value.get<std::string>();
    try {
      std::size_t used = 0;
      // stoull throws on text without digits or beyond its range. The empty handler lets those
      // cases reach the common error below.
      const unsigned long long parsed = std::stoull(text, &used, 0);
      if (used == text.size() && parsed <= 0xFFFFFFFFull) return static_cast<std::uint32_t>(parsed);
    } catch (const std::exception&) {
    }
  }
  throw ScenarioError(what + ": expected a number or a hexadecimal string, got " + value.dump());
}

// Null is a valid answer here and means "no form", so callers that need one must check. A string
// is tried as a created form's name first; any other string is taken as a form ID.
void* ResolveForm(const Json& reference, const std::string& what) {
  if (reference.is_null()) return nullptr;
  if (reference.is_string() && IsCreatedFormName(reference.get<std::string>())) {
    for (const CreatedForm& created : CreatedForms()) {
      if (created.name == reference.get<std::string>()) return created.form;
    }
    throw ScenarioError(what + ": no created form is named " + reference.dump());
  }
  const std::uint32_t formId = ParseWord(reference, what);
  void* form = FindFormById(formId);
  if (form == nullptr) throw ScenarioError(what + ": no form " + FormIdText(formId) + " in the scenario");
  return form;
}

// `high` holds the first digit of a pair, or -1 between bytes. White space may fall anywhere, even
// inside a pair: "1f 2 0" gives 0x1F, 0x20.
std::vector<std::uint8_t> DecodeHex(const std::string& text) {
  std::vector<std::uint8_t> bytes;
  int high = -1;
  for (char c : text) {
    if (std::isspace(static_cast<unsigned char>(c))) continue;
    if (!std::isxdigit(static_cast<unsigned char>(c)))
      throw ScenarioError("not a hexadecimal digit in raw bytes: " + std::string(1, c));
    const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(c) - 'a' + 10);
    if (high < 0) {
      high = digit;
    } else {
      bytes.push_back(static_cast<std::uint8_t>(high * 16 + digit));
      high = -1;
    }
  }
  if (high >= 0) throw ScenarioError("an odd number of hexadecimal digits in raw bytes");
  return bytes;
}

// Collects 6 bits per character and emits a byte once 8 are there. "TWE=" gives 0x4D and 0x61; the
// 2 bits left over are dropped.
std::vector<std::uint8_t> DecodeBase64(const std::string& text) {
  static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::vector<std::uint8_t> bytes;
  std::uint32_t buffer = 0;
  int bits = 0;
  for (char c : text) {
    if (c == '=' || std::isspace(static_cast<unsigned char>(c))) continue;
    const std::size_t value = alphabet.find(c);
    if (value == std::string::npos) throw ScenarioError("not a base64 character in raw bytes: " + std::string(1, c));
    buffer = (buffer << 6) | static_cast<std::uint32_t>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes.push_back(static_cast<std::uint8_t>((buffer >> bits) & 0xFF));
    }
  }
  return bytes;
}

}  // namespace rmf::sim::scenario
