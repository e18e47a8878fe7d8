/*
 * Writes what differs from an earlier report as one part with a table per kind of change.
 * ShowChanges first asks Total whether there is anything to tell, then passes each list to
 * ShowTable with a function that turns one item into cells. ShowTable skips empty lists and
 * applies the row limit to each table separately.
 */
#include "preview/report_page_changes.h"

#include <functional>

#include "preview/report_page_answers.h"

namespace rmf::preview {
namespace {

// The reason is used only for a count of 0; with variants present it is dropped.
Text VariantsText(std::size_t count, const std::string& why) {
  if (count == 0) return Text().Bad("none: " + why);
  return std::to_string(count) + " variant(s)";
}

Text AppearedText(bool appeared) { return appeared ? "appeared" : "went away"; }
Text Marked(bool appeared, const std::string& text) { return appeared ? Text().Bad(text) : Text(text); }

// Must add up every list that ShowChanges shows: one left out here would make a report with only
// that kind of change say "No change".
std::size_t Total(const ChangesSection& changes) {
  return changes.variants.size() + changes.armors.size() + changes.models.size() + changes.problemsAppeared.size() +
         changes.problemsGone.size() + changes.warningsAppeared.size() + changes.warningsGone.size() +
         changes.files.size();
}

// A table of `items` under its heading, at most `rows` of them.
template <class T>
void ShowTable(Page& page, const std::string& heading, const std::vector<std::string>& headers,
               const std::vector<T>& items, std::size_t rows, const std::function<std::vector<Text>(const T&)>& cells) {
  // An empty list leaves no heading behind, so callers need not check.
  if (items.empty()) return;
  // Counts all items, also those the limit cuts off.
  page.OpenGroup(heading + " (" + std::to_string(items.size()) + ")");
  page.OpenTable(headers, {});
  for (std::size_t i = 0; i < items.size() && i < rows; ++i) page.Row(cells(items[i]));
  page.CloseTable();
  // The test also keeps the unsigned subtraction from wrapping around. With 12 items and 10 rows
  // it says "... and 2 more in the report".
  if (items.size() > rows) page.Line("... and " + std::to_string(items.size() - rows) + " more in the report");
  page.Close();
}

}  // namespace

void ShowChanges(Page& page, const ChangesSection& changes, std::size_t rows) {
  page.OpenPart(kChangesPart, "Changes since " + changes.since, true);
  if (Total(changes) == 0) {
    page.Line("No change: the same variants, model paths, problems, warnings and files.");
    // The part is already open, so it has to be closed on this early way out too.
    page.Close();
    return;
  }
  // The item type is spelled out because it cannot be deduced from a lambda passed as a
  // std::function.
  ShowTable<VariantChange>(page, "Variants per race and armor", {"race", "armor", "before", "now"}, changes.variants,
                           rows, [](const VariantChange& change) -> std::vector<Text> {
                             return {FormText(change.race), FormText(change.armor),
                                     VariantsText(change.before, change.whyBefore),
                                     VariantsText(change.now, change.whyNow)};
                           });
  ShowTable<ArmorChange>(page, "Variants per armor", {"armor", "before", "now"}, changes.armors, rows,
                         [](const ArmorChange& change) -> std::vector<Text> {
                           // Each side is marked bad by its own count, so an armor that went from
                           // 0 to 3 variants has only its "before" marked.
                           return {FormText(change.armor), Marked(change.before == 0, change.whyBefore),
                                   Marked(change.now == 0, change.whyNow)};
                         });
  ShowTable<ModelChange>(page, "Model paths", {"armor", "variant", "model", "before", "now"}, changes.models, rows,
                         [](const ModelChange& change) -> std::vector<Text> {
                           return {FormText(change.armor), change.variant, change.model, change.before, change.now};
                         });
  // What appeared is shown as bad; what went away as plain text.
  using Problem = std::pair<bool, std::string>;
  // Both lists share one table, what appeared first. The row limit therefore cuts what went away
  // first: 8 appeared and 5 gone at 10 rows show all 8 and 2 of the 5.
  std::vector<Problem> problems;
  for (const std::string& problem : changes.problemsAppeared) problems.emplace_back(true, problem);
  for (const std::string& problem : changes.problemsGone) problems.emplace_back(false, problem);
  ShowTable<Problem>(page, "Problems", {"", "problem"}, problems, rows,
                     [](const Problem& problem) -> std::vector<Text> {
                       return {AppearedText(problem.first), Marked(problem.first, problem.second)};
                     });
  using Warned = std::pair<bool, Warning>;
  // Joined in the same way as the problems, but each item keeps the whole warning, so that its
  // place gets a column of its own.
  std::vector<Warned> warnings;
  for (const Warning& warning : changes.warningsAppeared) warnings.emplace_back(true, warning);
  for (const Warning& warning : changes.warningsGone) warnings.emplace_back(false, warning);
  ShowTable<Warned>(
      page, "Warnings", {"", "where", "warning"}, warnings, rows, [](const Warned& warned) -> std::vector<Text> {
        return {AppearedText(warned.first), warned.second.where, Marked(warned.first, warned.second.warning)};
      });
  ShowTable<FileChange>(page, "Files", {"file", "change"}, changes.files, rows,
                        [](const FileChange& change) -> std::vector<Text> {
                          return {change.path, change.change};
                        });
  page.Close();
}

// Writes the changes part alone, without the Begin, contents and End that a full report has.
void WriteChangesText(std::ostream& out, const ChangesSection& changes, std::size_t rows) {
  ShowChanges(*TextPage(out), changes, rows);
}

}  // namespace rmf::preview
