#include "preview/json_writer.h"

#include <nlohmann/json.hpp>

namespace rmf::preview {

JsonWriter& JsonWriter::Open(char bracket) {
  BeforeValue();
  out_ += bracket;
  hasMembers_.push_back(false);
  return *this;
}

JsonWriter& JsonWriter::Close(char bracket) {
  const bool any = hasMembers_.back();
  hasMembers_.pop_back();
  if (any) {
    out_ += '\n';
    out_.append(hasMembers_.size() * 2, ' ');
  }
  out_ += bracket;
  return *this;
}

void JsonWriter::BeforeValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (hasMembers_.empty()) return;  // the outermost value
  out_ += hasMembers_.back() ? ",\n" : "\n";
  hasMembers_.back() = true;
  out_.append(hasMembers_.size() * 2, ' ');
}

JsonWriter& JsonWriter::Key(std::string_view key) {
  BeforeValue();
  Quoted(key);
  out_ += ": ";
  afterKey_ = true;
  return *this;
}

JsonWriter& JsonWriter::String(std::string_view text) {
  BeforeValue();
  Quoted(text);
  return *this;
}

void JsonWriter::Quoted(std::string_view text) {
  // Printable ASCII needs only quotes and backslashes escaped; anything else is left to the
  // library, so that control characters and bytes that are not UTF-8 come out exactly as it
  // writes them.
  for (const char c : text) {
    if (c < 0x20 || c >= 0x7F) {
      out_ += nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
      return;
    }
  }
  out_ += '"';
  for (const char c : text) {
    if (c == '"' || c == '\\') out_ += '\\';
    out_ += c;
  }
  out_ += '"';
}

JsonWriter& JsonWriter::Null() {
  BeforeValue();
  out_ += "null";
  return *this;
}

JsonWriter& JsonWriter::Number(std::size_t number) {
  BeforeValue();
  out_ += std::to_string(number);
  return *this;
}

JsonWriter& JsonWriter::Bool(bool value) {
  BeforeValue();
  out_ += value ? "true" : "false";
  return *this;
}

}  // namespace rmf::preview
