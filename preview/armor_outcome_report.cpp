/*
 * Pairs each armor record of the load order with the entry of the same form ID in the game dump
 * and explains the variant count found there. Each addon reference of an armor the dump holds goes
 * through DescribeAddon, which asks ExclusionOf for the decision, has it put into words and counts
 * the eligible addons. ArmorWhy then compares that count times the number of groups with the
 * variants in the dump. The expected number thus comes from the records and the actual one from
 * the game, so a shortfall shows as a difference between the two.
 */
#include "preview/armor_outcome_report.h"

#include <string>

#include "preview/report_values.h"

namespace rmf::preview {
namespace {

template <class RecordT>
const RecordT* Loaded(const mod_files::FormTable<RecordT>& table, std::uint32_t formId) {
  // A deleted record is treated like a missing one. A caller that must tell the two apart has to
  // ask the table itself, as DescribeAddon does with count(). The returned pointer leads into the
  // table and lasts no longer than that entry.
  const auto it = table.find(formId);
  return it == table.end() || mod_files::IsDeleted(it->second.id) ? nullptr : &it->second;
}

std::string RaceName(const mod_files::LoadOrderContents& contents, std::uint32_t formId) {
  const auto it = contents.races.find(formId);
  const std::string id = FormIdValue(formId);
  return it == contents.races.end() || it->second.id.editorId.empty()
             ? id
             : GameText(it->second.id.editorId) + " (" + id + ")";
}

// Why the plugin leaves this addon out, in a mod author's words; empty when it is eligible.
std::string ExclusionWords(const mod_files::LoadOrderContents& contents, const mod_files::ArmorAddonRecord& addon) {
  switch (ExclusionOf(contents, addon)) {
    case AddonExclusion::kNone:
      return "";
    case AddonExclusion::kFormNotLoaded:
      return "its form ID carries the index of no loaded file (0xFF)";
    case AddonExclusion::kNoPrimaryRace: {
      if (addon.primaryRace == 0) return "it has no primary race (RNAM): give it one";
      // KindOf may still answer "a race" for an ID whose race record was not accepted, such as a
      // deleted one. That answer is worded like an unknown ID, or the text would say "is a race,
      // not a race".
      const std::string kind = KindOf(contents, addon.primaryRace);
      return "its primary race " + FormIdValue(addon.primaryRace) + " is " +
             (kind.empty() || kind == "a race" ? std::string("not a race the game loads") : kind + ", not a race") +
             ": the game holds no primary race";
    }
    case AddonExclusion::kPrimaryRaceNotPlayable:
      return "its primary race " + RaceName(contents, addon.primaryRace) +
             " is not playable (flag bit 0 clear): only addons of playable races are varied";
  }
  // Reached only by a value that no case names. DescribeAddon reads an empty text as eligible, so
  // a new exclusion needs a case of its own here.
  return "";
}

// Adds one to `eligible` for an eligible addon and leaves it alone otherwise, so the caller can
// pass one counter for all references of an armor. An outcome without a reason means eligible.
AddonOutcome DescribeAddon(const mod_files::LoadOrderContents& contents, std::uint32_t reference,
                           std::size_t& eligible) {
  std::string why;
  if (reference == 0) {
    why = "a null reference: the game drops it";
  } else if (const mod_files::ArmorAddonRecord* addon = Loaded(contents.armorAddons, reference)) {
    why = ExclusionWords(contents, *addon);
  } else if (contents.armorAddons.count(reference) != 0) {
    // Loaded has already returned null here, so an ID that is still in the table can only belong
    // to a deleted record. This test has to come before the one for other kinds of form.
    why = "its record is deleted: the game does not load it";
  } else {
    const std::string kind = KindOf(contents, reference);
    why = (kind.empty() ? "names no form of the load order" : "names " + kind + ", not an armor addon") +
          std::string(": the game drops it from the armor");
  }
  if (why.empty()) {
    ++eligible;
    return AddonOutcome{FormOf(contents, reference), std::nullopt};
  }
  return AddonOutcome{FormOf(contents, reference), std::move(why)};
}

std::string ArmorWhy(std::size_t references, std::size_t eligible, std::size_t groups, std::size_t made,
                     bool setupRuns) {
  // With 2 eligible addons and 3 groups, 6 variants are expected; if the dump holds 4, the text
  // begins "4 of 6 variants made".
  const std::size_t expected = eligible * groups;
  // The first reason that holds is given, from the broadest to the narrowest. With no group or no
  // eligible addon `expected` is 0, so the shortfall test could not explain the missing variants
  // and these cases must come before it.
  if (!setupRuns) return "no variant: the setup does not run (a required companion is missing or cannot load)";
  if (groups == 0) return "no variant: no directive block defines a race group";
  if (references == 0) return "no variant: the armor has no addon";
  if (eligible == 0) return "no variant: none of its " + std::to_string(references) + " addon(s) is eligible";
  if (made < expected)
    return std::to_string(made) + " of " + std::to_string(expected) +
           " variants made: the game could not make or hold the others";
  return std::to_string(made) + " variant(s): " + std::to_string(groups) + " group(s) x " + std::to_string(eligible) +
         " eligible addon(s)";
}

}  // namespace

AddonExclusion ExclusionOf(const mod_files::LoadOrderContents& contents, const mod_files::ArmorAddonRecord& addon) {
  // A form ID defined as a keyword too becomes a keyword in the game (the first kind it is built as).
  const mod_files::RaceRecord* race =
      Loaded(contents.keywords, addon.primaryRace) == nullptr ? Loaded(contents.races, addon.primaryRace) : nullptr;
  // The null pointer stands for "no primary race"; otherwise the decision rests on the flags of
  // the race record itself.
  return AddonExclusionOf(addon.id.formId, race != nullptr ? &race->flags : nullptr);
}

OutcomesSection DescribeArmorOutcomes(const mod_files::LoadOrderContents& contents, const GameDump& dump,
                                      std::size_t groups, bool setupRuns) {
  OutcomesSection section;
  OutcomeTotals& counts = section.totals;
  for (const auto& [formId, record] : contents.armors) {
    // The entry is made before any check, so an armor the game lacks is listed too, with zero
    // variants. The reference stays valid because nothing else is appended to the list during this
    // pass.
    ArmorOutcome& armor = section.armors.emplace_back(ArmorOutcome{FormOf(contents, formId), 0, "", {}});
    ++counts.armors;
    const auto inGame = dump.find(formId);
    if (inGame == dump.end()) {
      armor.why = mod_files::IsDeleted(record.id) ? "no variant: its record is deleted, the game does not load it"
                                                  : "no variant: the game does not hold this armor";
      // Leaves before the addons are looked at: such an armor counts in the armor total, but its
      // references are in neither addon total.
      continue;
    }
    std::size_t eligible = 0;
    // References are judged one by one, so an addon named twice is listed twice and counts twice
    // towards the expected variants.
    for (const std::uint32_t reference : record.addons)
      armor.addons.push_back(DescribeAddon(contents, reference, eligible));
    armor.variants = inGame->second.variants.size();
    armor.why = ArmorWhy(record.addons.size(), eligible, groups, armor.variants, setupRuns);
    counts.addonReferences += record.addons.size();
    counts.addonsEligible += eligible;
    if (armor.variants != 0) ++counts.armorsWithVariants;
  }
  // Derived by subtraction, so armors the game does not hold fall among those without variants: 10
  // armors, 7 of them with variants, leave 3.
  counts.armorsWithoutVariants = counts.armors - counts.armorsWithVariants;
  return section;
}

}  // namespace rmf::preview
