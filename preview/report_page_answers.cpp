/*
 * Writes the race and armor parts of the page and the form texts the other parts reuse. The two
 * parts point at each other's data through form IDs: a race lists the armors that serve it or do
 * not as links, and ArmorLink builds each from the same ArmorAnchor that ShowArmors gives the
 * armor's entry. ShowArmors joins the outcomes with the variants by form ID and decides once, for
 * the whole load order, whether ShowVariants runs.
 */
#include "preview/report_page_answers.h"

#include <map>

#include "preview/report_values.h"

namespace rmf::preview {
namespace {

Text ArmorLink(const FormRef& armor) { return Text().Link(FormText(armor), ArmorAnchor(armor.formId)); }

// Puts the separator before every item but the first, which it knows by the text still being
// empty: "a" and "b" with ", " give "a, b", and no items give "".
std::string Joined(const std::vector<std::string>& items, const char* separator) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : separator) + item;
  return text;
}

// The entry carries a short title and a longer summary with the number of armors. Inside, the
// order is where the race is named, what that leads to, then the armors that serve it and, per
// reason, those that do not.
void ShowRace(Page& page, const RaceAnswer& race) {
  page.OpenEntry("race", RaceAnchor(race.race.formId), FormText(race.race),
                 FormText(race.race) + ": served in " + std::to_string(race.served.size()) + " armor(s)");
  std::vector<std::string> places, groups;
  for (const NamedIn& place : race.namedIn) places.push_back(place.file + ", block '" + place.group + "'");
  for (const std::string& group : race.groups) groups.push_back("'" + group + "'");
  page.Line("Named in: " + Joined(places, "; "));
  page.Line("Listed now by group(s): " + (groups.empty() ? std::string("none") : Joined(groups, ", ")));
  page.Line(Text("Stands for (through the base-race map): ").Append(FormsText(race.standsFor)));
  if (race.why) page.Line(Text().Bad("No armor can serve it: " + *race.why));
  // A race served nowhere gets no empty list of links; its summary already says 0 armors.
  if (!race.served.empty()) {
    std::vector<Text> links;
    for (const ServedArmor& armor : race.served) links.push_back(ArmorLink(armor.armor));
    page.Links("Served in " + std::to_string(race.served.size()) + " armor(s)", links);
  }
  for (const NotServed& reason : race.notServed) {
    std::vector<Text> links;
    for (const FormRef& armor : reason.armors) links.push_back(ArmorLink(armor));
    page.Links(Text("Not served in " + std::to_string(reason.armors.size()) + " armor(s): ").Bad(reason.why), links);
  }
  page.Close();
}

// One lookup step, such as "'iron': some/key - not there". A step without a key shows the
// placeholder instead, and several places found are joined by commas.
std::string TriedText(const TriedKey& tried) {
  return "'" + tried.group + "': " + (tried.key ? *tried.key : std::string("(placeholder: no folder)")) + " - " +
         (tried.found.empty() ? std::string("not there") : Joined(tried.found, ", "));
}

// A variant's races: where each came from, or why there are none.
Text RacesText(const VariantAnswer& variant) {
  // The reason is added only when the variant is paired and has one; otherwise the answer is a
  // bare "none". The order of the tests matters, since paired must be set before its fields are
  // read.
  if (variant.races.empty())
    return "none" + (variant.paired && variant.paired->racesWhyNone ? ": " + *variant.paired->racesWhyNone : "");
  // An unpaired variant has no record of where its races came from, so the plain forms are listed.
  if (!variant.paired) return FormsText(variant.races);
  Text races;
  for (const std::string& from : variant.paired->racesFrom) (races.Empty() ? races : races.Break()).Add(from);
  return races;
}

// Each variant is a heading row with its addon and races, followed by a row per model.
void ShowVariants(Page& page, const ArmorVariants& armor) {
  if (armor.note) page.Line(Text().Bad(*armor.note));
  page.OpenTable({"model", "path", "from", "keys tried"}, TableStyle{"armor", FormIdValue(armor.armor.formId)});
  for (const VariantAnswer& variant : armor.variants) {
    Text heading = Text().Strong(variant.addon);
    if (variant.paired)
      heading.Add(" for group '" + variant.paired->group + "' from addon " + FormText(variant.paired->source));
    page.GroupRow(heading.Break().Add("races: ").Append(RacesText(variant)));
    // The models belong to the pairing, so a variant without one ends after its heading row.
    if (!variant.paired) continue;
    for (const ModelAnswer& model : variant.paired->models) {
      Text tried;
      for (const TriedKey& step : model.tried) (tried.Empty() ? tried : tried.Break()).Add(TriedText(step));
      Text path = model.path ? Text(*model.path) : Text("(none)");
      // Goes under the path in the same cell, so that both results can be compared directly.
      if (model.previewExpected) path.Break().Bad("the preview's own resolution gives " + *model.previewExpected);
      page.Row({model.model, path, model.from, tried});
    }
  }
  page.CloseTable();
}

}  // namespace

std::string FormText(const FormRef& form) {
  return FormIdValue(form.formId) + (form.editorId ? " " + *form.editorId : "");
}

Text FormsText(const std::vector<FormRef>& forms) {
  Text text;
  // Break must hand back the same text and not a copy for this to work: the form is added to
  // whatever the conditional yields.
  for (const FormRef& form : forms) (text.Empty() ? text : text.Break()).Add(FormText(form));
  return text.Empty() ? Text("none") : text;
}

void ShowRaces(Page& page, const std::vector<RaceAnswer>& races) {
  page.OpenPart("races", "Races named in directive blocks (" + std::to_string(races.size()) + ")", true);
  if (races.empty()) page.Line("No directive block names a race.");
  for (const RaceAnswer& race : races) ShowRace(page, race);
  page.Close();
}

void ShowArmors(Page& page, const OutcomesSection& outcomes, const std::vector<ArmorVariants>& variantArmors,
                std::size_t detailedVariants) {
  // Holds pointers into the caller's vector, valid because it is not changed during the call.
  // Should a form ID occur twice, the later entry is the one shown, though the variants of both
  // are counted.
  std::map<std::uint32_t, const ArmorVariants*> variantsOf;
  std::size_t variantCount = 0;
  for (const ArmorVariants& armor : variantArmors) {
    variantsOf[armor.armor.formId] = &armor;
    variantCount += armor.variants.size();
  }
  // The limit is on the sum over all armors, not per armor, and the details are shown for all or
  // for none: with a limit of 5000, 5000 variants are laid out and 5001 are not.
  const bool detailed = variantCount <= detailedVariants;
  page.OpenPart("armors", "Armors (" + std::to_string(outcomes.armors.size()) + ")", true);
  if (!detailed) {
    page.Line("The load order makes " + std::to_string(variantCount) + " variants, more than this page shows (" +
              std::to_string(detailedVariants) +
              "): each armor says how many it got; the races and model paths of every variant, with the keys "
              "each lookup tried, are in the text and JSON reports.");
  }
  for (const ArmorOutcome& armor : outcomes.armors) {
    Text summary = FormText(armor.armor) + ": ";
    // The reason is printed either way; having no variants only changes how it is marked.
    if (armor.variants == 0) {
      summary.Bad(armor.why);
    } else {
      summary.Add(armor.why);
    }
    page.OpenEntry("armor", ArmorAnchor(armor.armor.formId), FormText(armor.armor), summary);
    page.OpenTable({"addon", "eligible"}, TableStyle{"addons", ""});
    for (const AddonOutcome& addon : armor.addons)
      page.Row({FormText(addon.addon), addon.whyNot ? Text().Bad("no: " + *addon.whyNot) : Text("yes")});
    if (armor.addons.empty()) page.Row({"none", {}});
    page.CloseTable();
    const auto variants = variantsOf.find(armor.armor.formId);
    // An armor without an entry in the map simply ends after its addon table.
    if (variants != variantsOf.end() && detailed) ShowVariants(page, *variants->second);
    page.Close();
  }
  page.Close();
}

}  // namespace rmf::preview
