#include "setup/addon_variants.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

#include "host/host.h"
#include "host/host_array.h"
#include "host/model_slot.h"
#include "setup/addon_eligibility.h"
#include "setup/model_path.h"
#include "setup/model_path_pool.h"
#include "setup/race_group.h"
#include "setup/served_races.h"
#include "setup/setup_tables.h"

namespace rmf {
namespace {

constexpr std::size_t kModelCopyBytes = 12;  // +0x14 .. +0x1F of a model record

using ModelPaths = std::array<const char*, kModelCount>;

// What the first group found in an armor: how many addons it had and how many of them are
// eligible. Everything appended after those is a variant of ours, whose primary race is null, so
// later groups walk only those addons rather than every variant made so far, and know how many
// variants are still coming without counting again. Nothing else changes an armor during the
// setup; the plan is used only for the armor it was made for.
struct ArmorPlan {
  const host::ArmorForm* armor = nullptr;
  std::uint32_t sourceCount = 0;
  std::uint32_t eligible = 0;
};

// Buffers reused from variant to variant, so that making one allocates nothing of ours.
struct VariantWork {
  BaseRaceByKeyword baseRaces;  // g_baseRaceByKeyword by address
  // The group's races and what each stands for, side by side. Read once per group: nothing changes
  // a race's keywords during the setup, and each keyword holder is a game call.
  std::vector<host::RaceForm*> groupRaces;
  std::vector<RaceStandsFor> groupRacesStandFor;
  std::vector<FormKey> keywords;
  std::vector<FormKey> additionalRaces;  // the source's
  std::vector<ServedRace> servedRaces;   // the variant's additional races, in append order
  ModelPathScratch modelPaths;
  ModelPaths paths{};
  // Each source addon's model paths, pooled, from its first variant on.
  std::unordered_map<const host::ArmorAddonForm*, ModelPaths> sourcePaths;
  std::vector<ArmorPlan> armorPlans;  // by index in the armor array
};

bool IsEligible(const host::ArmorAddonForm& addon) {
  const std::uint32_t* raceFlags = addon.primaryRace != nullptr ? &addon.primaryRace->form.flags : nullptr;
  return AddonExclusionOf(addon.form.formId, raceFlags) == AddonExclusion::kNone;
}

FormKey KeyOf(const void* form) { return reinterpret_cast<FormKey>(form); }

void ReadGroupRaces(const RaceGroup& group, VariantWork& work) {
  work.groupRaces.clear();
  work.groupRacesStandFor.resize(group.races.size());
  for (host::RaceForm* race : group.races) {
    if (race == nullptr) continue;
    work.keywords.clear();
    const host::KeywordHolder* holder = host::KeywordHolderOf(race);
    if (holder != nullptr && holder->keywords != nullptr)
      for (std::uint32_t i = 0; i < holder->count; ++i) work.keywords.push_back(KeyOf(holder->keywords[i]));
    MapKeywordsToBaseRaces(work.keywords, work.baseRaces, work.groupRacesStandFor[work.groupRaces.size()]);
    work.groupRaces.push_back(race);
  }
  work.groupRacesStandFor.resize(work.groupRaces.size());
}

// The variant's races, into work.servedRaces.
void CollectVariantRaces(const host::ArmorAddonForm& source, VariantWork& work) {
  const host::HostArray<host::RaceForm>& additional = source.additionalRaces;
  work.additionalRaces.clear();
  if (additional.slots != nullptr)
    for (std::uint32_t j = 0; j < additional.count; ++j) work.additionalRaces.push_back(KeyOf(additional.slots[j]));
  CollectServedRaces(work.groupRacesStandFor, KeyOf(source.primaryRace), work.additionalRaces, work.servedRaces);
}

// The source addon's model paths, read from the game for its first variant and kept, pooled, for
// the variants of the later groups: nothing changes a source addon during the setup, and each read
// is a game call. The pooled copies never move, whatever the game does with its own texts.
const ModelPaths& SourcePaths(VariantWork& work, host::ArmorAddonForm& source) {
  const auto [entry, added] = work.sourcePaths.try_emplace(&source);
  if (!added) return entry->second;
  for (std::size_t k = 0; k < kModelCount; ++k) {
    const char* path = host::ModelPath(source.models[k]);
    if (path == nullptr) path = "";
    entry->second[k] = PooledModelPath(path);
    if (*entry->second[k] == '\0' && *path != '\0') {  // the pool is out of memory
      work.sourcePaths.erase(entry);
      throw std::bad_alloc();
    }
  }
  return entry->second;
}

// Everything that may allocate of ours happens before the game makes the form: once it exists it
// must reach its armor.
host::ArmorAddonForm* MakeVariant(const RaceGroup& group, host::ArmorAddonForm& source, VariantWork& work) {
  const ModelPaths& sourcePaths = SourcePaths(work, source);
  bool keepPair[2] = {true, true};  // by sex
  for (std::size_t k = 0; k < kModelCount; ++k) {
    const Sex sex = SlotOfModel(k).sex;
    const ResolvedModelPathView resolved =
        ResolveVariantModelPath(work.modelPaths, group, sex, sourcePaths[k], source.pairedModel[sex]);
    // The source's own path unchanged (a view of it) is pooled already.
    work.paths[k] = resolved.path.data() == sourcePaths[k] ? sourcePaths[k] : PooledModelPath(resolved.path);
    if (resolved.reachedDefault) keepPair[sex] = false;
  }
  CollectVariantRaces(source, work);

  host::ArmorAddonForm* variant = host::AsArmorAddon(host::CreateForm(ArmorAddonFactory()));
  if (variant == nullptr) return nullptr;
  host::InitializeNewForm(&variant->form);
  variant->primaryRace = nullptr;
  variant->word20 = source.word20;
  variant->word24 = source.word24;
  variant->wordC0 = source.wordC0;
  for (const Sex sex : kBothSexes) variant->pairedModel[sex] = keepPair[sex] ? source.pairedModel[sex] : 0;
  variant->byte28 = source.byte28;
  variant->byte29 = source.byte29;

  // All of the variant's races in one block, or one slot at a time when the heap refuses the block.
  const std::size_t raceCount = work.servedRaces.size();
  for (std::size_t i = 0; i < raceCount; ++i)
    AppendToHostArray(variant->additionalRaces, work.groupRaces[work.servedRaces[i].groupRace], raceCount - i);

  for (std::size_t k = 0; k < kModelCount; ++k) {
    if (source.models[k].extra != 0) std::memcpy(&variant->models[k].extra, &source.models[k].extra, kModelCopyBytes);
    host::SetModelPath(variant->models[k], work.paths[k]);
  }
  return variant;
}

std::uint32_t CountEligible(const host::HostArray<host::ArmorAddonForm>& addons, std::uint32_t count) {
  std::uint32_t eligible = 0;
  for (std::uint32_t i = 0; i < count; ++i)
    if (addons.slots[i] != nullptr && IsEligible(*addons.slots[i])) ++eligible;
  return eligible;
}

const ArmorPlan& PlanOf(VariantWork& work, std::uint32_t armorIndex, const host::ArmorForm& armor) {
  std::vector<ArmorPlan>& plans = work.armorPlans;
  if (armorIndex < plans.size() && plans[armorIndex].armor == &armor) return plans[armorIndex];
  const host::HostArray<host::ArmorAddonForm>& addons = armor.addons;
  const ArmorPlan plan{&armor, addons.count, CountEligible(addons, addons.count)};
  if (armorIndex >= plans.size()) plans.resize(armorIndex + 1);
  plans[armorIndex] = plan;
  return plans[armorIndex];
}

// `groupsLeft` counts this group and the groups still to come.
void AddVariantsToArmor(const RaceGroup& group, std::uint32_t groupsLeft, std::uint32_t armorIndex,
                        host::ArmorForm& armor, VariantWork& work) {
  host::HostArray<host::ArmorAddonForm>& addons = armor.addons;
  if (addons.slots == nullptr) return;
  // Each variant joins the array as soon as it is made, so that a form the game made is never lost
  // to a failure of ours further on; walking only the addons the armor had gives the same array as
  // appending them all at the end. A variant that does not fit is dropped: the game never sees it.
  const ArmorPlan& plan = PlanOf(work, armorIndex, armor);
  const std::uint32_t sourceCount = std::min(plan.sourceCount, addons.count);
  // Every variant this armor receives here and from the groups after this one: the first append
  // that finds the array full grows it once for all of them. When the heap refuses that block, the
  // append falls back to growing by one slot (AppendToHostArray), the growth the game's arrays
  // always had here, so a variant is dropped only when its own slot cannot be had.
  std::uint64_t coming = std::uint64_t{plan.eligible} * groupsLeft;
  for (std::uint32_t i = 0; i < sourceCount; ++i) {
    host::ArmorAddonForm* source = addons.slots[i];
    if (source == nullptr || !IsEligible(*source)) continue;
    if (host::ArmorAddonForm* variant = MakeVariant(group, *source, work)) AppendToHostArray(addons, variant, coming);
    if (coming > 1) --coming;
  }
}

}  // namespace

void BuildAddonRaceVariants() {
  if (g_dataHandler == nullptr) return;
  VariantWork work;
  for (const auto& [keyword, baseRace] : g_baseRaceByKeyword) work.baseRaces.emplace(KeyOf(keyword), KeyOf(baseRace));
  auto groupsLeft = static_cast<std::uint32_t>(std::count_if(
      g_raceGroups.begin(), g_raceGroups.end(), [](const auto& entry) { return !IsDefaultGroup(entry.second); }));
  for (auto& [name, group] : g_raceGroups) {
    if (IsDefaultGroup(group)) continue;
    ReadGroupRaces(group, work);
    for (std::uint32_t i = 0;; ++i) {
      // The count is read through the game's cell before every armor, the array through our copy.
      const host::DataHandler* current = host::DataHandlerCell();
      if (current == nullptr || i >= current->armors.count) break;
      if (g_dataHandler->armors.slots == nullptr) break;
      if (host::ArmorForm* armor = g_dataHandler->armors.slots[i])
        AddVariantsToArmor(group, groupsLeft, i, *armor, work);
    }
    --groupsLeft;
  }
}

}  // namespace rmf
