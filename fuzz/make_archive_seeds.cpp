// Writes a few archives made by the test writer into a directory, as seeds for the reader's fuzz
// target (the real archives are used in place beside them).
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "archive_writer/archive_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output directory>\n", argv[0]);
    return 2;
  }
  using rmf::testsupport::WriteArchive;
  const std::filesystem::path out = argv[1];
  std::filesystem::create_directories(out);
  const auto write = [&](const char* name, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(out / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  };
  write("empty.bsa", WriteArchive({}));
  write("meshes.bsa", WriteArchive({{"meshes\\armor\\foo", {"Helm_1.NIF", "boots_0.nif"}},
                                    {"meshes\\armor\\foo\\sub", {"plate.nif", "NoDot"}},
                                    {"", {"root.nif"}}}));
  write("v103.bsa", WriteArchive({{"textures", {"a.dds"}}, {"meshes", {"b.nif", "c.nif"}}}, 103));
  write("v105.bsa", WriteArchive({{"meshes", {"a.nif"}}}, 105));
  return 0;
}
