#!/usr/bin/env python3
"""Writes a scenario (docs/scenario-format.md) whose race companion's description carries huge
group folders, for measuring the plugin's own heap with `--report`.

The description holds one ordinary group (`Small`, meshes loose and in an archive) and N directive
blocks without "|", each a folder text of the given size (the whole inner text becomes the group's
name and both its folders). The text uses 77 different bytes and no directive punctuation, no dot
and no leading separator. Deterministic for given flags.

    tools/gen_huge_folder_scenario.py --folders 8 --size 65536 -o huge8.json
    tools/gen_huge_folder_scenario.py --folders 4 --size 262144 -o megabyte.json
"""

import argparse
import json
import random
import sys

BYTES = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 _-+=()!$%&'~;{}\\"


def huge_folder(seed, size):
    rng = random.Random(seed)
    return "h" + "".join(rng.choice(BYTES) for _ in range(size - 1))


def build(args):
    blocks = ["[##%s##]" % huge_folder(k + 1, args.size) for k in range(args.folders)]
    description = "Adds small races.\r\n[##Small|small\\m|small\\f|||2F9B,##]\r\n" + "\r\n".join(blocks)
    return {
        "description": "%d folders of %d bytes in the race companion's description" % (args.folders, args.size),
        "loadOrder": [{"file": "Skyrim.esm"}, {"file": "RMF_Race_Keywords.esm"},
                      {"file": "RMFRace.esp", "description": description}, {"file": "RMFAdd.esp"}],
        "keywords": ["0x01001D8A"],
        "races": [{"id": "0x00013741"}, {"id": "0x02002F9B", "flags": 0, "keywords": ["0x01001D8A"]}],
        "addons": [{"id": "0x00000A01", "primaryRace": "0x00013741",
                    "models": ["armor\\cuirass_0.nif", "armor\\cuirass_f_0.nif", "armor\\cuirass_1.nif",
                               "armor\\cuirass_f_1.nif"]}],
        "armors": [{"id": "0x00000B01", "addons": ["0x00000A01"]}],
        "data": {
            "files": {"meshes/small/m/armor/cuirass_0.nif": "mesh"},
            "archives": [{"name": "RMFRace.bsa", "folders": [
                {"name": "meshes\\small\\f\\armor", "files": ["cuirass_f_0.nif", "cuirass_f_1.nif"]}]}],
        },
        "steps": [{"do": "query"}, {"do": "load"}, {"do": "menu", "name": "Main Menu"}],
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--folders", type=int, default=8, help="huge directive blocks (default 8)")
    parser.add_argument("--size", type=int, default=65536, help="bytes per folder (default 65536)")
    parser.add_argument("-o", "--output", help="output file (default: standard output)")
    args = parser.parse_args()
    text = json.dumps(build(args))
    if args.output:
        with open(args.output, "w", encoding="utf-8") as out:
            out.write(text)
    else:
        sys.stdout.write(text)


if __name__ == "__main__":
    main()
