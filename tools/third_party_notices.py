#!/usr/bin/env python3
"""Writes the third-party notices for a set of shipped programs, from what went into them.

Usage: third_party_notices.py BUILD_DIR NOTICES_DIR OUTPUT PROGRAM...

What went into a program is read from its build, not from a list kept by hand:
- its link map (BUILD_DIR/link-maps/<program>.map): every object file and library member the
  linker took, such as the compiler's runtime libraries, winpthreads and zlib;
- the compiler's record of the headers each of the project's linked objects included (the Ninja
  dependency log), which shows header-only libraries such as nlohmann-json.
Each file from outside the source and build folders is traced to the Debian package that installed
it (dpkg -S). Every file in NOTICES_DIR names on its first line the packages it covers
("Debian packages: a b"); the output holds the notices of every package found, and the tool fails
when a package is found that no notices file covers.
"""

import collections
import os
import pathlib
import re
import subprocess
import sys

MEMBER = re.compile(r"^(\S+\.a)\((.+)\)$")  # "archive.a(member.o)" at the start of a map line
LOAD = re.compile(r"^LOAD (.+)$")
PACKAGES_LINE = re.compile(r"^Debian packages:\s*(.+)$")


def linked_files(map_path):
    """Archive members and object files the linker took, as (file, member or None) pairs."""
    taken = []
    for line in map_path.read_text(errors="replace").splitlines():
        member = MEMBER.match(line)
        if member:
            taken.append((member.group(1), member.group(2)))
            continue
        load = LOAD.match(line)
        if load and not load.group(1).endswith(".a"):
            taken.append((load.group(1), None))
    return taken


def dependency_log(build):
    """Each object of the build with the headers its compilation read."""
    text = subprocess.run(["ninja", "-C", str(build), "-t", "deps"], check=True, capture_output=True,
                          text=True).stdout
    deps, current = {}, None
    for line in text.splitlines():
        if line and not line.startswith(" "):
            current = line.split(":", 1)[0]
            deps[current] = []
        elif line.strip() and current is not None:
            deps[current].append(line.strip())
    return deps


def project_objects(build, path, member, deps):
    """The dependency-log keys of one of the project's own linked objects."""
    if member is None:
        key = os.path.relpath(os.path.join(build, path), build)
        return [key] if key in deps else []
    # A member of one of the project's static libraries: the library's objects lie under
    # CMakeFiles/<target>.dir/, and the member keeps only the object's file name.
    target = re.sub(r"^lib|\.a$", "", os.path.basename(path))
    folder = f"CMakeFiles/{target}.dir/"
    return [key for key in deps if folder in key and key.endswith("/" + member)]


def outside_files(build, source, program, deps):
    """Every file from outside the project that went into the program."""
    build_real, source_real = os.path.realpath(build), os.path.realpath(source)
    ours = lambda path: path == build_real or path.startswith((build_real + os.sep, source_real + os.sep))
    found = set()
    for path, member in linked_files(build / "link-maps" / f"{program}.map"):
        real = os.path.realpath(os.path.join(build, path))
        if not ours(real):
            found.add(real)
            continue
        if not path.endswith((".obj", ".o", ".a")):
            continue
        keys = project_objects(build, path, member, deps)
        if not keys and (member or path).endswith((".c.obj", ".cpp.obj")):
            sys.exit(f"notices: {program}: no compile record of {member or path} in {build}")
        for key in keys:
            for header in deps[key]:
                real_header = os.path.realpath(os.path.join(build, header))
                if not ours(real_header):
                    found.add(real_header)
    return found


def owning_packages(files):
    """Debian package of each file; a file that no package installed is an error."""
    owners = {}
    result = subprocess.run(["dpkg", "-S", *sorted(files)], capture_output=True, text=True)
    for line in result.stdout.splitlines():
        packages, _, path = line.partition(": ")
        if path in files:
            owners[path] = [p.split(":")[0] for p in packages.split(", ")]
    unowned = sorted(files - owners.keys())
    if unowned:
        sys.exit("notices: files from no Debian package went into the programs:\n  " + "\n  ".join(unowned))
    return owners


def notices_by_package(folder):
    notices = {}
    for path in sorted(folder.glob("*.txt")):
        first = path.read_text().splitlines()[0]
        match = PACKAGES_LINE.match(first)
        if not match:
            sys.exit(f"notices: {path} does not start with 'Debian packages: ...'")
        for package in match.group(1).split():
            notices[package] = path
    return notices


def main():
    if len(sys.argv) < 5:
        sys.exit(__doc__)
    build, folder, output = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]), pathlib.Path(sys.argv[3])
    programs = sys.argv[4:]
    source = pathlib.Path(__file__).resolve().parent.parent
    deps = dependency_log(build)
    files_by_program = {p: outside_files(build, source, pathlib.Path(p).stem, deps) for p in programs}
    owners = owning_packages(set().union(*files_by_program.values()))
    notices = notices_by_package(folder)

    used = collections.defaultdict(set)  # notices file -> programs
    missing = []
    for program, files in files_by_program.items():
        for path in sorted(files):
            for package in owners[path]:
                if package in notices:
                    used[notices[package]].add(program)
                else:
                    missing.append(f"{program}: {path} (Debian package {package})")
    if missing:
        sys.exit(f"notices: no notices in {folder} name these parts:\n  " + "\n  ".join(sorted(set(missing))))

    text = ["Third-party notices", "===================", "",
            "These programs hold parts of the following libraries, each under the licence given below.", ""]
    for path in sorted(used, key=lambda p: p.name):
        text.append("-" * 100)
        text.append("In: " + ", ".join(sorted(used[path])))
        text.extend(path.read_text().rstrip("\n").splitlines())
        text.append("")
    output.write_text("\n".join(text))


if __name__ == "__main__":
    main()
