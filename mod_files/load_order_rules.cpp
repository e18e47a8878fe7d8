/*
 * Puts active files into the order the game loads them and words the reason for each place. Files
 * are first grouped by kind, keeping their listed order within a group; then non-masters that a
 * master needs are moved up, and the notes from that step are appended to the reasons.
 */
#include "mod_files/load_order_rules.h"

#include <algorithm>
#include <map>

#include "assets/asset_path.h"

namespace rmf::mod_files {
namespace {

bool HasExtension(const GameName& file, std::string_view extension) {
  const std::string_view name = file.Bytes();
  // The size test must come first: for a name shorter than the extension the subtraction would
  // wrap round.
  return name.size() >= extension.size() &&
         EqualIgnoringAsciiCase(name.substr(name.size() - extension.size()), extension);
}

std::string Listed(const ActiveFile& file) { return file.listed.empty() ? "not listed" : file.listed; }

std::string WhyHere(const ActiveFile& file) {
  if (file.name.SameAs(kGameMaster)) return Listed(file) + "; the game always loads " + kGameMaster.Utf8() + " first";
  if (file.listed.empty() && file.name.SameAs(kUpdateMaster))
    return "not listed; the game always loads " + kUpdateMaster.Utf8() + " when it is in Data, after the other masters";
  if (file.master)
    return Listed(file) + "; master flag set" +
           (HasExtension(file.name, ".esp") ? ": this .esp loads among the masters, as the flag says" : "");
  return Listed(file) + (HasExtension(file.name, ".esm")
                             ? "; no master flag: this .esm loads after the masters, as the missing flag says"
                             : "");
}

// A master that needs a non-master loaded after it pulls that file up to just before itself.
void PullUpNeededNonMasters(std::vector<const ActiveFile*>& order, std::map<const ActiveFile*, std::string>& notes) {
  // For a master at index 2 that needs A and B, both later non-masters, A goes to 2 and the master
  // to 3, then B to 3 and the master to 4. The ++i below follows the master, so needed files keep
  // the order of its master list.
  for (std::size_t i = 0; i < order.size(); ++i) {
    const ActiveFile* master = order[i];
    if (!master->master) continue;
    for (const GameName& needed : master->masters) {
      const auto found =
          std::find_if(order.begin() + static_cast<std::ptrdiff_t>(i) + 1, order.end(),
                       [&](const ActiveFile* file) { return !file->master && file->name.SameAs(needed); });
      if (found == order.end()) continue;
      // Copied out first, because erase invalidates found. The file lies after i, so erasing it
      // does not shift the master.
      const ActiveFile* file = *found;
      order.erase(found);
      order.insert(order.begin() + static_cast<std::ptrdiff_t>(i), file);
      notes[file] = "; pulled up to just before " + master->name.Utf8() + ", a master that needs it";
      ++i;
    }
  }
}

}  // namespace

std::vector<PlacedFile> ApplyLoadOrderRules(const std::vector<ActiveFile>& listed,
                                            const std::vector<ActiveFile>& unlistedUpdate) {
  // The pointers refer to elements of the two parameters, which stay unchanged here, and also
  // serve as keys for the notes. Listed P.esp, the game master and a flagged M.esm, with an
  // unlisted update file, come out as game master, M.esm, update file, P.esp.
  std::vector<const ActiveFile*> order;
  for (const ActiveFile& file : listed)
    if (file.name.SameAs(kGameMaster)) order.push_back(&file);
  for (const ActiveFile& file : listed)
    if (file.master && !file.name.SameAs(kGameMaster)) order.push_back(&file);
  for (const ActiveFile& file : unlistedUpdate) order.push_back(&file);
  for (const ActiveFile& file : listed)
    if (!file.master && !file.name.SameAs(kGameMaster)) order.push_back(&file);

  std::map<const ActiveFile*, std::string> pulled;
  PullUpNeededNonMasters(order, pulled);
  std::vector<PlacedFile> placed;
  // For a file that was not pulled up, pulled[file] creates an empty note, which adds nothing to
  // the reason.
  for (const ActiveFile* file : order) placed.push_back({file->name, file->master, WhyHere(*file) + pulled[file]});
  return placed;
}

}  // namespace rmf::mod_files
