// Race groups from the directive blocks in the descriptions of the family's mods.
#pragma once

namespace rmf {

void ParseDescriptionDirectives();

}  // namespace rmf
