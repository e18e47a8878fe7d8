// Small helpers the preview's report parts share: form IDs and game texts as report values.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "mod_files/load_order_reader.h"

namespace rmf::preview {

using Json = nlohmann::ordered_json;

// "0x0200ABCD".
std::string FormIdValue(std::uint32_t formId);
// Game text (Windows-1252 bytes) as UTF-8, for JSON and every output made from it; control
// characters other than line breaks and tabs shown as "\xNN".
std::string GameText(const std::string& bytes);
// {"formId": "0x...", "editorId": "..."}; the editor ID is null when the load order defines no
// form of that ID among the kinds the preview reads.
Json FormValue(const mod_files::LoadOrderContents& contents, std::uint32_t formId);
// "a keyword", "an armor", ... for a form ID the load order defines, else empty.
std::string KindOf(const mod_files::LoadOrderContents& contents, std::uint32_t formId);
// {key: list, then the members of `rest`}. An ordered object copies the members it holds each time
// it grows (its pairs' keys are const), so a big list is moved in once every key is there.
Json ObjectWithListFirst(const char* key, Json list, Json rest);

}  // namespace rmf::preview
