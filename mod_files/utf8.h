// UTF-8 written and read one code point at a time, for the encodings the preview meets in a
// player's files; and a path's name in UTF-8.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace rmf::mod_files {

void AppendUtf8(std::string& out, char32_t codePoint);

// Reads code points from UTF-8 text. A byte that does not start a valid sequence (overlong forms,
// surrogates and values past U+10FFFF included) gives no code point and is passed alone, so that a
// reader always advances.
class Utf8Reader {
 public:
  explicit Utf8Reader(std::string_view text) : text_(text) {}
  bool Done() const { return offset_ >= text_.size(); }
  std::size_t Offset() const { return offset_; }
  std::optional<char32_t> Next();

 private:
  std::string_view text_;
  std::size_t offset_ = 0;
};

// Whether `text` is valid UTF-8 as a whole.
bool IsValidUtf8(std::string_view text);

// A file or folder name for people, in UTF-8, from the path itself (never through the process's
// narrow code page, which cannot hold every name).
std::string PathText(const std::filesystem::path& path);

}  // namespace rmf::mod_files
