// JSON text written as nlohmann's dump(2) writes it (two spaces a level, "key": value, empty
// containers as {} and []), straight into a string without making the value first: for a large load
// order the armors' variants are nearly all of the report, and making each as a JSON value first
// took most of the time the report took to write.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace rmf::preview {

class JsonWriter {
 public:
  explicit JsonWriter(std::string& out) : out_(out) {}

  JsonWriter& BeginObject() { return Open('{'); }
  JsonWriter& EndObject() { return Close('}'); }
  JsonWriter& BeginArray() { return Open('['); }
  JsonWriter& EndArray() { return Close(']'); }
  // A member's key; its value follows.
  JsonWriter& Key(std::string_view key);
  // Bytes that are not UTF-8 become U+FFFD, as the report's dump replaces them.
  JsonWriter& String(std::string_view text);
  JsonWriter& Null();
  JsonWriter& Number(std::size_t number);
  JsonWriter& Bool(bool value);

 private:
  JsonWriter& Open(char bracket);
  JsonWriter& Close(char bracket);
  void BeforeValue();  // the separator and indentation an array element needs
  void Quoted(std::string_view text);

  std::string& out_;
  std::vector<bool> hasMembers_;  // per open container
  bool afterKey_ = false;
};

}  // namespace rmf::preview
