/*
 * Turns form IDs, game texts and totals into the values the report parts print. FormOf and KindOf
 * both go through Find, which looks in one record table and yields the record's identity or null.
 * They search the tables in the same order, so the name and the kind given for an ID come from the
 * same record.
 */
#include "preview/report_values.h"

#include "mod_files/form_ids.h"
#include "mod_files/windows1252.h"

namespace rmf::preview {
namespace {

template <class RecordT>
const mod_files::RecordIdentity* Find(const mod_files::FormTable<RecordT>& table, std::uint32_t formId) {
  // The pointer leads into the table's own element, so it is good only as long as that table stays
  // unchanged.
  const auto it = table.find(formId);
  return it == table.end() ? nullptr : &it->second.id;
}

}  // namespace

std::string FormIdValue(std::uint32_t formId) { return "0x" + mod_files::FormIdText(formId); }

std::string RaceAnchor(std::uint32_t formId) { return "race-" + mod_files::FormIdText(formId); }

std::string ArmorAnchor(std::uint32_t formId) { return "armor-" + mod_files::FormIdText(formId); }

std::string GameText(const std::string& bytes) {
  return mod_files::EscapeControls(mod_files::Windows1252ToUtf8(bytes), true);
}

FormRef FormOf(const mod_files::LoadOrderContents& contents, std::uint32_t formId) {
  const mod_files::RecordIdentity* identity = Find(contents.races, formId);
  for (const mod_files::RecordIdentity* other : {Find(contents.keywords, formId), Find(contents.formLists, formId),
                                                 Find(contents.armors, formId), Find(contents.armorAddons, formId)}) {
    // Only the first table that has the ID counts; later hits are ignored.
    if (identity == nullptr) identity = other;
  }
  return FormRef{formId, identity ? std::optional(GameText(identity->editorId)) : std::nullopt};
}

// The 7 in the return type has to follow the list: with fewer entries, the rest would hold null
// keys and labels.
std::array<NamedCount, 7> CountsOf(const Totals& totals) {
  return {{{"groups", "groups", totals.groups},
           {"armorsWithVariants", "armors with variants", totals.armorsWithVariants},
           {"variants", "variants", totals.variants},
           {"pathsFromGroupFolders", "paths from group folders", totals.pathsFromGroupFolders},
           {"pathsFromFallbackFolders", "paths from fallback folders", totals.pathsFromFallbackFolders},
           {"pathsFromSource", "paths from source", totals.pathsFromSource},
           {"pathsDisagreeing", "paths where the preview disagrees", totals.pathsDisagreeing}}};
}

std::string KindOf(const mod_files::LoadOrderContents& contents, std::uint32_t formId) {
  if (Find(contents.races, formId)) return "a race";
  if (Find(contents.keywords, formId)) return "a keyword";
  if (Find(contents.formLists, formId)) return "a form list";
  if (Find(contents.armors, formId)) return "an armor";
  if (Find(contents.armorAddons, formId)) return "an armor addon";
  return "";
}

}  // namespace rmf::preview
