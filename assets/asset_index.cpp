#include "assets/asset_index.h"

#include "assets/asset_path.h"

namespace rmf {

std::set<std::string> g_looseFileIndex;
std::set<std::string> g_archiveFileIndex;

bool MeshPresent(std::string path) {
  LowerAsciiInPlace(path);
  return g_looseFileIndex.contains(path) || g_archiveFileIndex.contains(path);
}

}  // namespace rmf
