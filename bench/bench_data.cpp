/*
 * Generates repeatable benchmark inputs from counts alone. Archive folders and directive text name
 * the same race folders because both take them from GroupFolder. ArchiveEntries flattens what
 * ArchiveFolders returns at its default folder size, so the two describe the same files.
 */
#include "bench/bench_data.h"

#include <cstdio>

namespace rmf::bench {

std::string GroupFolder(std::size_t group, Sex sex) {
  char text[32];
  std::snprintf(text, sizeof text, "race%02zu\\%c", group, sex == kMale ? 'm' : 'f');
  return text;
}

std::vector<testsupport::ArchiveFolder> ArchiveFolders(std::size_t entryCount, std::size_t groupCount,
                                                       std::size_t folderSize) {
  static const char* const kPieces[] = {"cuirass", "boots", "gauntlets", "helmet", "shield"};
  std::vector<testsupport::ArchiveFolder> folders;
  // Only the inner loop advances made, so folderSize must be above zero for this to end.
  for (std::size_t made = 0, folder = 0; made < entryCount; ++folder) {
    testsupport::ArchiveFolder f;
    const std::size_t set = folder / 3;
    // Groups cycle first, then the sex flips: with 10 groups, folder 36 is set 12, giving group 2
    // and Sex value 1. Testing groupCount here also keeps the modulo from dividing by zero.
    if (folder % 3 == 0 && groupCount > 0) {
      f.name = "meshes\\" + GroupFolder(set % groupCount, static_cast<Sex>(set / groupCount % 2)) + "\\armor\\set" +
               std::to_string(set);
    } else {
      f.name = "meshes\\armor\\set" + std::to_string(set) + (folder % 3 == 1 ? "\\m" : "\\f");
    }
    // The last folder may be short. Names can repeat within a folder: k = 0 and k = 10 both give
    // cuirass_0.nif.
    for (std::size_t k = 0; k < folderSize && made < entryCount; ++k, ++made)
      f.files.push_back(std::string(kPieces[k % 5]) + "_" + std::to_string(k % 2) + (k % 7 == 6 ? ".dds" : ".nif"));
    folders.push_back(std::move(f));
  }
  return folders;
}

std::vector<std::string> ArchiveEntries(std::size_t entryCount, std::size_t groupCount) {
  std::vector<std::string> entries;
  for (const testsupport::ArchiveFolder& folder : ArchiveFolders(entryCount, groupCount)) {
    for (const std::string& file : folder.files) {
      std::string entry = folder.name + "/" + file;
      for (char& c : entry)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      entries.push_back(std::move(entry));
    }
  }
  return entries;
}

std::string Description(std::size_t groupCount, std::size_t padding) {
  std::string text(padding / 2, 'x');
  text += "\r\n";
  for (std::size_t g = 0; g < groupCount; ++g) {
    char block[160];
    // The fourth field names the previous group, and group 0 names itself. The last two numbers
    // step by two so groups never share one: FCB1,FCB2, then FCB3,FCB4.
    std::snprintf(block, sizeof block, "[##Group%02zu|%s|%s|Group%02zu||%X,%X,%X,##]\r\n", g,
                  GroupFolder(g, kMale).c_str(), GroupFolder(g, kFemale).c_str(), g == 0 ? 0 : g - 1,
                  static_cast<unsigned>(0x2F9B + g), static_cast<unsigned>(0xFCB1 + 2 * g),
                  static_cast<unsigned>(0xFCB2 + 2 * g));
    text += block;
  }
  text += std::string(padding / 2, 'y');
  return text;
}

}  // namespace rmf::bench
