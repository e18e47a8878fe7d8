#include "setup/addon_variants.h"

#include <array>
#include <cstring>

#include "plugin/globals.h"
#include "plugin/host.h"
#include "plugin/host_array.h"
#include "setup/model_path.h"
#include "setup/model_path_pool.h"
#include "setup/race_group.h"
#include "setup/setup_tables.h"

namespace rmf {
namespace {

constexpr int kModelCount = 4;
constexpr std::size_t kModelCopyBytes = 12;  // +0x14 .. +0x1F of a model record

bool IsEligible(const host::ArmorAddonForm& addon) {
  if (host::LoadIndexOf(&addon.form) == kModNotLoaded) return false;
  return addon.primaryRace != nullptr && (addon.primaryRace->form.flags & 1u) != 0;
}

// Appends `race` once for every keyword of it that stands for a race the source addon serves.
void AppendServedRace(host::ArmorAddonForm& variant, const host::ArmorAddonForm& source, host::RaceForm* race) {
  const host::KeywordHolder* holder = host::KeywordHolderOf(race);
  if (holder == nullptr || holder->keywords == nullptr) return;
  for (std::uint32_t i = 0; i < holder->count; ++i) {
    const auto found = g_baseRaceByKeyword.find(holder->keywords[i]);
    if (found == g_baseRaceByKeyword.end()) continue;
    const host::RaceForm* baseRace = found->second;
    if (baseRace == source.primaryRace) {
      AppendToHostArray(variant.additionalRaces, race);
      continue;
    }
    const host::HostArray<host::RaceForm>& served = source.additionalRaces;
    if (served.slots == nullptr) continue;
    for (std::uint32_t j = 0; j < served.count; ++j)
      if (served.slots[j] == baseRace) AppendToHostArray(variant.additionalRaces, race);
  }
}

// Everything that may allocate of ours happens before the game makes the form: once it exists it
// must reach its armor.
host::ArmorAddonForm* MakeVariant(const RaceGroup& group, host::ArmorAddonForm& source, ModelPathScratch& scratch) {
  std::array<const char*, kModelCount> paths{};
  bool keepPair[2] = {true, true};
  for (int k = 0; k < kModelCount; ++k) {
    const int sex = k % 2;
    const char* sourcePath = host::ModelPath(source.models[k]);
    const ResolvedModelPathView resolved =
        ResolveVariantModelPath(scratch, group, sex, sourcePath != nullptr ? sourcePath : "", source.pairedModel[sex]);
    paths[k] = PooledModelPath(resolved.path);
    if (resolved.reachedDefault) keepPair[sex] = false;
  }

  host::ArmorAddonForm* variant = host::AsArmorAddon(host::CreateForm(g_armorAddonFactory));
  if (variant == nullptr) return nullptr;
  host::InitializeNewForm(&variant->form);
  variant->primaryRace = nullptr;
  variant->word20 = source.word20;
  variant->word24 = source.word24;
  variant->wordC0 = source.wordC0;
  variant->pairedModel[0] = keepPair[0] ? source.pairedModel[0] : 0;
  variant->pairedModel[1] = keepPair[1] ? source.pairedModel[1] : 0;
  variant->byte28 = source.byte28;
  variant->byte29 = source.byte29;

  for (host::RaceForm* race : group.races)
    if (race != nullptr) AppendServedRace(*variant, source, race);

  for (int k = 0; k < kModelCount; ++k) {
    if (source.models[k].extra != 0) std::memcpy(&variant->models[k].extra, &source.models[k].extra, kModelCopyBytes);
    host::SetModelPath(variant->models[k], paths[k]);
  }
  return variant;
}

void AddVariantsToArmor(const RaceGroup& group, host::ArmorForm& armor, ModelPathScratch& scratch) {
  host::HostArray<host::ArmorAddonForm>& addons = armor.addons;
  if (addons.slots == nullptr) return;
  // Each variant joins the array as soon as it is made, so that a form the game made is never lost
  // to a failure of ours further on; walking only the addons the armor had gives the same array as
  // appending them all at the end. A variant that does not fit is dropped: the game never sees it.
  const std::uint32_t sourceCount = addons.count;
  for (std::uint32_t i = 0; i < sourceCount; ++i) {
    host::ArmorAddonForm* source = addons.slots[i];
    if (source == nullptr || !IsEligible(*source)) continue;
    if (host::ArmorAddonForm* variant = MakeVariant(group, *source, scratch)) AppendToHostArray(addons, variant);
  }
}

}  // namespace

void BuildAddonRaceVariants() {
  if (g_dataHandler == nullptr) return;
  ModelPathScratch scratch = MakeModelPathScratch();  // one for the whole phase
  for (auto& [name, group] : g_raceGroups) {
    if (IsDefaultGroup(group)) continue;
    for (std::uint32_t i = 0;; ++i) {
      // The count is read through the game's cell before every armor, the array through our copy.
      const host::DataHandler* current = host::DataHandlerCell();
      if (current == nullptr || i >= current->armors.count) break;
      if (g_dataHandler->armors.slots == nullptr) break;
      if (host::ArmorForm* armor = g_dataHandler->armors.slots[i]) AddVariantsToArmor(group, *armor, scratch);
    }
  }
}

}  // namespace rmf
