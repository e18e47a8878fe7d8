// The armors' JSON is written as text without a JSON value (preview/json_writer.h); it must be
// byte for byte what the library's own dump(2) writes, which the report's other parts use, for
// every shape an armor's variants take and for texts that need escaping or are not UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "preview/report_json.h"

namespace rmf::preview {
namespace {

TEST(PreviewJsonWriter, AnArmorsVariantsAreWrittenAsTheLibraryDumpsThem) {
  ModelAnswer found{"male 3rd person",
                    "a\\b \"q\".nif",
                    std::nullopt,
                    "group folder",
                    {{"G", "meshes\\g\\a.nif", {"loose", "Data\\X.bsa"}}, {"H", std::nullopt, {}}},
                    "other\\path.nif"};
  ModelAnswer odd{"female 3rd person",
                  std::string("ctl\x01\t\n\x7F", 7),
                  std::string("caf\xC3\xA9 \xFF bad", 11),
                  "source path",
                  {},
                  std::nullopt};
  PairedVariant paired{"Small", FormRef{0x00000A01, std::nullopt}, {"from somewhere"}, "why none", {found, odd}};
  ArmorVariants armor{FormRef{0x00000B01, "Cuirass"}, "a note", {}};
  armor.variants.push_back(
      VariantAnswer{"new addon #1", {FormRef{0x02000001, "Race"}, FormRef{2, std::nullopt}}, paired});
  armor.variants.push_back(VariantAnswer{"new addon #2", {}, std::nullopt});
  const ArmorVariants empty{FormRef{0x00000B02, std::nullopt}, std::nullopt, {}};

  for (const ArmorVariants& each : {armor, empty}) {
    const std::string text = ArmorVariantsText(each);
    EXPECT_EQ(text, Json::parse(text).dump(2, ' ', false, Json::error_handler_t::replace));
  }
  const Json value = ToJson(armor);
  EXPECT_EQ(value["variants"][0]["models"][0]["tried"][1]["key"], nullptr);
  EXPECT_EQ(value["variants"][0]["models"][1]["sourcePath"], "caf\xC3\xA9 \xEF\xBF\xBD bad");
  EXPECT_EQ(value["variants"][0]["models"][0]["previewExpected"], "other\\path.nif");
  EXPECT_FALSE(value["variants"][1].contains("models"));
  EXPECT_EQ(ToJson(empty).dump(), R"({"formId":"0x00000B02","editorId":null,"anchor":"armor-00000B02","variants":[]})");
}

}  // namespace
}  // namespace rmf::preview
