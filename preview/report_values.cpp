#include "preview/report_values.h"

#include "mod_files/form_ids.h"
#include "mod_files/windows1252.h"

namespace rmf::preview {
namespace {

template <class RecordT>
const mod_files::RecordIdentity* Find(const mod_files::FormTable<RecordT>& table, std::uint32_t formId) {
  const auto it = table.find(formId);
  return it == table.end() ? nullptr : &it->second.id;
}

}  // namespace

std::string FormIdValue(std::uint32_t formId) { return "0x" + mod_files::FormIdText(formId); }

std::string GameText(const std::string& bytes) {
  return mod_files::EscapeControls(mod_files::Windows1252ToUtf8(bytes), true);
}

Json FormValue(const mod_files::LoadOrderContents& contents, std::uint32_t formId) {
  const mod_files::RecordIdentity* identity = Find(contents.races, formId);
  for (const mod_files::RecordIdentity* other : {Find(contents.keywords, formId), Find(contents.formLists, formId),
                                                 Find(contents.armors, formId), Find(contents.armorAddons, formId)}) {
    if (identity == nullptr) identity = other;
  }
  return Json{{"formId", FormIdValue(formId)}, {"editorId", identity ? Json(GameText(identity->editorId)) : Json()}};
}

std::string KindOf(const mod_files::LoadOrderContents& contents, std::uint32_t formId) {
  if (Find(contents.races, formId)) return "a race";
  if (Find(contents.keywords, formId)) return "a keyword";
  if (Find(contents.formLists, formId)) return "a form list";
  if (Find(contents.armors, formId)) return "an armor";
  if (Find(contents.armorAddons, formId)) return "an armor addon";
  return "";
}

Json ObjectWithListFirst(const char* key, Json list, Json rest) {
  Json object{{key, nullptr}};
  for (auto& [name, value] : rest.items()) object[name] = std::move(value);
  object[key] = std::move(list);
  return object;
}

}  // namespace rmf::preview
