#!/usr/bin/env python3
"""Writes a zip archive of a folder whose bytes depend only on the files' contents and names.

Every file below FOLDER goes in, in byte order of its path, with '/' separators, no folder
entries, one fixed time (SOURCE_DATE_EPOCH, else 1980-01-01) and fixed permissions (0644).
  tools/reproducible_zip.py ARCHIVE FOLDER
"""
import os
import sys
import time
import zipfile

ZIP_EARLIEST = (1980, 1, 1, 0, 0, 0)


def entry_time():
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    if not epoch:
        return ZIP_EARLIEST
    stamp = time.gmtime(int(epoch))[:6]
    return max(stamp, ZIP_EARLIEST)


def files_below(folder):
    found = []
    for parent, folders, names in os.walk(folder):
        folders.sort()
        for name in names:
            path = os.path.join(parent, name)
            found.append(os.path.relpath(path, folder).replace(os.sep, "/"))
    return sorted(found, key=lambda name: name.encode())


def write_archive(archive, folder):
    stamp = entry_time()
    with zipfile.ZipFile(archive, "w") as out:
        for name in files_below(folder):
            entry = zipfile.ZipInfo(name, date_time=stamp)
            entry.compress_type = zipfile.ZIP_DEFLATED
            entry.create_system = 3  # Unix, so the permission bits below are read
            entry.external_attr = 0o100644 << 16
            with open(os.path.join(folder, name), "rb") as source:
                out.writestr(entry, source.read(), compresslevel=9)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    write_archive(sys.argv[1], sys.argv[2])
