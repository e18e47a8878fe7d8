/*
 * Holds the two key sets and answers presence questions: a lowered path is hashed once, then
 * sought among loose files and, if absent there, archive entries.
 */
#include "assets/asset_index.h"

#include "assets/asset_path.h"

namespace rmf {

AssetKeySet g_looseFileIndex;
AssetKeySet g_archiveFileIndex;

void ResetAssetIndex() {
  g_looseFileIndex.clear();
  g_archiveFileIndex.clear();
}

bool MeshPresent(std::string path) {
  LowerAsciiInPlace(path);
  return MeshPresentLowered(path);
}

bool MeshPresentLowered(std::string_view loweredPath) {
  const HashedAssetKey query{loweredPath, AssetKeyHash{}(loweredPath)};
  return g_looseFileIndex.contains(query) || g_archiveFileIndex.contains(query);
}

}  // namespace rmf
