// The preview's explanation of the directive blocks and the group folders, on small load orders and
// data folders made in code: each warning that tells an author what the plugin drops, raised where
// it applies and silent where it does not.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive_writer/archive_writer.h"
#include "game_directory.h"
#include "plugin/host/literals.h"
#include "preview/runner/directive_report.h"
#include "preview/runner/mesh_report.h"

namespace rmf::preview {
namespace {

namespace fs = std::filesystem;

std::string FamilyFile(const std::string& stem) { return DescrambleLiteral(lit::kFamilyPrefix) + stem + ".esp"; }

LoadOrderContents LoadOrderOf(const std::vector<std::pair<std::string, std::string>>& filesAndDescriptions) {
  LoadOrderContents contents;
  for (const auto& [name, description] : filesAndDescriptions) {
    ModFileHeader header;
    header.description = description;
    contents.files.push_back(LoadOrderFile{name, header, true});
  }
  return contents;
}

// Every warning text anywhere below `value`, joined, so that a case can look for a phrase.
std::string WarningsIn(const Json& value) {
  std::string found;
  if (value.is_object()) {
    for (const auto& [key, member] : value.items()) {
      if ((key == "warning" || key == "warnings") && member.is_string()) found += member.get<std::string>() + "\n";
      if (key == "warnings" && member.is_array()) {
        for (const Json& text : member)
          if (text.is_string()) found += text.get<std::string>() + "\n";
      }
      found += WarningsIn(member);
    }
  } else if (value.is_array()) {
    for (const Json& element : value) found += WarningsIn(element);
  }
  return found;
}

class PreviewDirectives : public test::CleanGlobals {};

TEST_F(PreviewDirectives, EachDroppedIntentIsWarnedAboutOnlyWhereItOccurs) {
  const struct {
    const char* what;
    std::string file;
    std::string description;
    const char* phrase;  // in a warning of the report
    bool raised;
  } cases[] = {
      {"a block never closed", FamilyFile("A"), "[##G|g|g|||##] [##H|h|h", "is never closed with '##]'", true},
      {"every block closed", FamilyFile("A"), "[##G|g|g|||##] [##H|h|h|||##]", "is never closed", false},
      {"blocks outside the family", "Other.esp", "[##G|g|g|||##]", "they are never read", true},
      {"a file outside the family without blocks", "Other.esp", "no blocks", "never read", false},
      {"a folder ending in a backslash", FamilyFile("A"), "[##G|g\\|g|||##]", "ends in '\\'", true},
      {"a folder ending in a slash", FamilyFile("A"), "[##G|g|g/|||##]", "ends in '/'", true},
      {"folders without a trailing separator", FamilyFile("A"), "[##G|g\\m|g\\f|||##]", "ends in", false},
      {"a folder leaving the mesh folder", FamilyFile("A"), "[##G|..\\up|g|||##]", "leaves the mesh folder", true},
      {"folders inside the mesh folder", FamilyFile("A"), "[##G|a\\b|g|||##]", "leaves the mesh folder", false},
  };
  for (const auto& c : cases) {
    const Json report = ReadDirectives(LoadOrderOf({{"Skyrim.esm", ""}, {c.file, c.description}}));
    EXPECT_EQ(c.raised, WarningsIn(report).find(c.phrase) != std::string::npos) << c.what << "\n" << report.dump(2);
  }
}

// The placeholder stands for a folder the block left empty or unsafe: it is shown as no folder,
// never as its raw text.
TEST_F(PreviewDirectives, ThePlaceholderIsShownAsNoFolder) {
  const Json report = ReadDirectives(LoadOrderOf({{FamilyFile("A"), "[##G||..\\up|||##]"}}));
  const Json& block = report["mods"][0]["blocks"][0];
  EXPECT_TRUE(block["maleFolder"].is_null()) << block.dump(2);
  EXPECT_TRUE(block["femaleFolder"].is_null()) << block.dump(2);
  EXPECT_EQ(std::string::npos, report.dump().find(std::string(kPlaceholderFolder)));
}

class PreviewMeshes : public test::InGameDirectory {
 protected:
  Json Meshes(const std::string& block, const std::vector<std::string>& archivePaths = {}) {
    ReadDirectives(LoadOrderOf({{FamilyFile("A"), block}}));
    std::vector<std::string> problems;
    ArchivesOfKey archivesOfKey;
    return IndexMeshes(archivePaths, problems, archivesOfKey);
  }
  static void WriteArchive(const std::string& name, const std::vector<testsupport::ArchiveFolder>& folders) {
    const std::vector<std::uint8_t> bytes = testsupport::WriteArchive(folders);
    std::ofstream(fs::path("Data") / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
};

TEST_F(PreviewMeshes, AFolderWithoutMeshesIsWarnedAbout) {
  Touch("full/m/helm.nif");
  Touch("full/f/helm.nif");
  const std::string warnings = WarningsIn(Meshes("[##G|full\\m|empty|||##]"));
  EXPECT_NE(std::string::npos, warnings.find("the female folder 'empty' holds no mesh")) << warnings;
  EXPECT_EQ(std::string::npos, warnings.find("the male folder")) << warnings;
}

// An archive entry under "smallish\" contains the folder "small", so the plugin indexes it, but no
// model path query for "meshes\small\..." reaches it; an entry under the folder itself draws nothing.
// (The archives are opened by the path given: "/" here, where "\" is no separator.)
TEST_F(PreviewMeshes, AFolderMatchedOnlyAsThePrefixOfALongerOneIsWarnedAbout) {
  WriteArchive("Prefix.bsa", {{"meshes\\smallish", {"helm.nif"}}});
  const std::string prefixOnly = WarningsIn(Meshes("[##G|small|small|||##]", {"Data/Prefix.bsa"}));
  EXPECT_NE(std::string::npos, prefixOnly.find("longer folder name 'smallish'")) << prefixOnly;

  WriteArchive("Exact.bsa", {{"meshes\\small", {"helm.nif"}}, {"meshes\\smallish", {"helm.nif"}}});
  const std::string exact = WarningsIn(Meshes("[##G|small|small|||##]", {"Data/Exact.bsa"}));
  EXPECT_EQ(std::string::npos, exact.find("longer folder name")) << exact;
  EXPECT_EQ(std::string::npos, exact.find("holds no mesh")) << exact;
}

TEST_F(PreviewMeshes, ADirectoryLinkInAGroupFolderIsWarnedAbout) {
  Touch("linked/m/helm.nif");
  Touch("elsewhere/boots.nif");
  std::error_code error;
  fs::create_directory_symlink(fs::absolute("Data/meshes/elsewhere"), "Data/meshes/linked/m/more", error);
  if (error) GTEST_SKIP() << "no directory links here: " << error.message();
  const std::string warnings = WarningsIn(Meshes("[##G|linked\\m|linked\\m|||##]"));
  EXPECT_NE(std::string::npos, warnings.find("holds the directory link")) << warnings;

  fs::remove("Data/meshes/linked/m/more");
  const std::string without = WarningsIn(Meshes("[##G|linked\\m|linked\\m|||##]"));
  EXPECT_EQ(std::string::npos, without.find("directory link")) << without;
}

}  // namespace
}  // namespace rmf::preview
