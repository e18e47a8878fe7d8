// The two halves of the asset index and the one question asked of them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>

namespace rmf {

// A lowered key and its hash, so that one question hashes its key once for both indexes.
struct HashedAssetKey {
  std::string_view key;
  std::size_t hash;
};

// Hashes keys and looks them up by string_view or by a hashed key, without making a string.
// Deliberately not noexcept: the standard library then keeps each key's hash beside it, and a
// lookup compares the bytes of a key only when its hash is equal.
struct AssetKeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
  std::size_t operator()(const HashedAssetKey& key) const { return key.hash; }
};
struct AssetKeyEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const noexcept { return a == b; }
  bool operator()(const HashedAssetKey& a, std::string_view b) const noexcept { return a.key == b; }
  bool operator()(std::string_view a, const HashedAssetKey& b) const noexcept { return a == b.key; }
};
using AssetKeySet = std::unordered_set<std::string, AssetKeyHash, AssetKeyEqual>;

// Keys: paths relative to the data folder, A-Z lowered, backslash separated, starting with the
// mesh folder name. Filled once during setup, read-only afterwards. Nothing walks them in order:
// hashed sets answer the many presence questions of the variant phase without comparing keys
// byte by byte along a tree path.
extern AssetKeySet g_looseFileIndex;
extern AssetKeySet g_archiveFileIndex;
// Both indexes empty again, as at library load (for tests; the game never resets them).
void ResetAssetIndex();

// True when the path, A-Z lowered and otherwise unchanged, is a key of either index. Takes its
// argument by value: the caller's string is never changed and no further copy is made.
bool MeshPresent(std::string path);

// The same question for a path that the caller has already A-Z lowered; no copy is made, so a
// caller asking many questions can reuse one buffer.
bool MeshPresentLowered(std::string_view loweredPath);

}  // namespace rmf
