// What the loose scan asks of the platform's file system, in one place: the entries of one
// directory as the platform lists them, each with the kind the entry itself reports (a link is
// never followed to tell whether it is one), and the directory's identity.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace rmf {

// The same for a directory however it was reached, through links or not.
struct DirectoryIdentity {
  std::uint64_t volume = 0;  // st_dev; 0 on Windows (why: directory_listing.cpp; ReadVolumeSerial)
  std::uint64_t file = 0;    // Windows: the file index; elsewhere st_ino
  bool operator==(const DirectoryIdentity&) const = default;
};

struct DirectoryEntry {
  std::filesystem::path name;  // as the platform spells it (wide on Windows)
  // Windows: the entry's own directory attribute, which a link to a folder and a junction carry.
  // Elsewhere: a directory, or a symbolic link that leads to one.
  bool isDirectory = false;
  // Windows: a reparse point (symbolic link, junction, mount point), from the attributes of the
  // directory search. Elsewhere: a symbolic link (lstat).
  bool isLink = false;
};

struct DirectoryListing {
  DirectoryIdentity identity;
  std::vector<DirectoryEntry> entries;  // in the platform's order, "." and ".." left out
};

// Reads at most `maxEntries` entries of `directory` (its identity through any link). False, with
// nothing listed, when the directory cannot be opened or its identity is unknown; a failure part
// way through keeps the entries read before it. Throws nothing but std::bad_alloc.
bool ListDirectory(const std::filesystem::path& directory, std::size_t maxEntries, DirectoryListing& listing);

// ListDirectory or a stand-in (tests use one that reports no links).
using DirectoryLister = bool (*)(const std::filesystem::path& directory, std::size_t maxEntries,
                                 DirectoryListing& listing);

// The serial number of the volume that holds `directory` (Windows: the volume serial number;
// elsewhere st_dev). False when it cannot be read. Asked only when two directories of one walk
// share a file index: under Wine each answer costs a call into the mount manager.
bool ReadVolumeSerial(const std::filesystem::path& directory, std::uint64_t& volume);

// ReadVolumeSerial or a stand-in (tests fake two volumes that reuse a file index).
using VolumeReader = bool (*)(const std::filesystem::path& directory, std::uint64_t& volume);

}  // namespace rmf
