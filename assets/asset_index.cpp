#include "assets/asset_index.h"

#include "assets/asset_path.h"

namespace rmf {

std::set<std::string> g_looseFileIndex;
std::set<std::string> g_archiveFileIndex;

void ResetAssetIndex() {
  g_looseFileIndex.clear();
  g_archiveFileIndex.clear();
}

bool MeshPresent(std::string path) {
  LowerAsciiInPlace(path);
  return MeshPresentLowered(path);
}

bool MeshPresentLowered(const std::string& loweredPath) {
  return g_looseFileIndex.contains(loweredPath) || g_archiveFileIndex.contains(loweredPath);
}

}  // namespace rmf
