#include "preview/warning_list.h"

#include <string>

namespace rmf::preview {
namespace {

void Add(Json& list, const std::string& where, const Json& warning) {
  list.push_back(Json{{"where", where}, {"warning", warning}});
}

}  // namespace

Json CollectWarnings(const Json& directives, const Json& meshes) {
  Json list = Json::array();
  for (const Json& file : directives.at("unreadFiles"))
    Add(list, file.at("file").get<std::string>(), file.at("warning"));
  for (const Json& mod : directives.at("mods")) {
    const std::string file = mod.at("file").get<std::string>();
    for (const Json& warning : mod.at("warnings")) Add(list, file, warning);
    for (const Json& block : mod.at("blocks")) {
      for (const Json& warning : block.at("warnings"))
        Add(list, file + ", block '" + block.at("group").get<std::string>() + "'", warning);
    }
  }
  for (const Json& cycle : directives.at("fallbackCycles"))
    Add(list, "group '" + cycle.at("group").get<std::string>() + "'", cycle.at("warning"));
  for (const Json& group : meshes.at("groups")) {
    for (const char* sex : {"male", "female"}) {
      for (const Json& warning : group.at(sex).at("warnings"))
        Add(list, "group '" + group.at("group").get<std::string>() + "', " + sex + " meshes", warning);
    }
  }
  return list;
}

}  // namespace rmf::preview
