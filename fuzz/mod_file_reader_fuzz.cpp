// The span entry of the mod-file reader: any bytes, never a read outside them; a damaged file
// gives no records; reading every group finds any damage that reading only the needed groups
// finds, and the same records when it finds none; and the load order maps every form ID to a loaded file.
// The disk entry, which reads through a window of its own, gives the same contents as the span
// entry for the same bytes written to a file, in both scopes.
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <unistd.h>

#include "mod_files/load_order_reader.h"

namespace {

using rmf::mod_files::LoadOrderContents;
using rmf::mod_files::ModFileContents;
using rmf::mod_files::ModFileRecords;
using rmf::mod_files::ReadScope;

void Check(bool condition) {
  if (!condition) std::abort();
}

// Equal, with the version compared by its bits: a file may store a NaN there.
bool SameHeader(std::optional<rmf::mod_files::ModFileHeader> a, std::optional<rmf::mod_files::ModFileHeader> b) {
  if (!a || !b) return a.has_value() == b.has_value();
  if (std::bit_cast<std::uint32_t>(a->version) != std::bit_cast<std::uint32_t>(b->version)) return false;
  a->version = b->version = 0;
  return a == b;
}

bool SameDamage(const std::optional<rmf::mod_files::ModFileProblem>& a,
                const std::optional<rmf::mod_files::ModFileProblem>& b) {
  if (!a || !b) return a.has_value() == b.has_value();
  return a->file == b->file && a->offset == b->offset && a->what == b->what;
}

bool SameContents(const ModFileContents& a, const ModFileContents& b) {
  return a.fileName == b.fileName && SameHeader(a.header, b.header) && a.records == b.records &&
         SameDamage(a.damage, b.damage);
}

// One file per fuzzing process, written anew for each input and removed when the process ends.
struct ScratchFile {
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("rmf_fuzz_mod_file_" + std::to_string(getpid()) + ".esp");
  ~ScratchFile() {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
};

const std::filesystem::path& InputFile() {
  static const ScratchFile file;
  return file.path;
}

void CheckDiskReading(std::span<const std::uint8_t> bytes, const ModFileContents& needed,
                      const ModFileContents& every) {
  {
    std::ofstream out(InputFile(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    Check(out.good());
  }
  Check(SameContents(rmf::mod_files::ReadModFile(InputFile(), ReadScope::kNeededGroups, "Fuzz.esp"), needed));
  Check(SameContents(rmf::mod_files::ReadModFile(InputFile(), ReadScope::kEveryGroup, "Fuzz.esp"), every));
}

template <typename Table>
void CheckPositions(const Table& table, std::size_t files) {
  for (const auto& [formId, record] : table) {
    Check(formId == record.id.formId);
    Check((formId >> 24) < files);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const ModFileContents needed = rmf::mod_files::ReadModFileBytes(bytes, "Fuzz.esp", ReadScope::kNeededGroups);
  const ModFileContents every = rmf::mod_files::ReadModFileBytes(bytes, "Fuzz.esp", ReadScope::kEveryGroup);
  for (const ModFileContents* contents : {&needed, &every})
    if (contents->damage) Check(contents->records == ModFileRecords{} && contents->damage->offset <= size);
  // Every group read finds all the damage that the needed groups show, and the same records.
  if (needed.damage) Check(every.damage.has_value());
  if (!every.damage) Check(needed.records == every.records && SameHeader(needed.header, every.header));
  CheckDiskReading(bytes, needed, every);
  if (!needed.header) return 0;

  // The file last in a load order of its own masters.
  std::vector<std::string> loadOrder = needed.header->masters;
  loadOrder.push_back("Fuzz.esp");
  LoadOrderContents contents;
  rmf::mod_files::AddToLoadOrder(contents, needed, loadOrder, loadOrder.size() - 1);
  Check(contents.files.size() == 1 && contents.files[0].contributed == (!needed.damage && loadOrder.size() <= 0xFF));
  CheckPositions(contents.keywords, loadOrder.size());
  CheckPositions(contents.races, loadOrder.size());
  CheckPositions(contents.formLists, loadOrder.size());
  CheckPositions(contents.armors, loadOrder.size());
  CheckPositions(contents.armorAddons, loadOrder.size());
  return 0;
}
