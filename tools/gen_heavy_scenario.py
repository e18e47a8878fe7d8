#!/usr/bin/env python3
"""Writes a heavy synthetic load order in the scenario format (docs/scenario-format.md).

Defaults: 20 race groups, 20,000 armors carrying 30,000 eligible addons (and a few ineligible
ones), 100 archives with 60,000 mesh entries in all, 20,000 loose files below the group folders,
and the companions' 14 + 14 lists of 2,000 entries each for a list pass. Every size is a flag.
The output is deterministic for given flags (no randomness), so runs can be compared.

    tools/gen_heavy_scenario.py -o heavy.json
    tools/gen_heavy_scenario.py --groups 1 --armors 100 -o small.json
"""

import argparse
import json
import sys

# The companions' fixed local form IDs, written out again on purpose: a second description of the
# plugin's table (setup/fixed_forms.h), as in tests/wine/plugin_state.h, so that a load order made
# here does not agree with a wrong ID there. Change all three together.
KEYWORD_IDS = [0x1D8A, 0x1D8B, 0x1D8C, 0x1D8D, 0x1D8E, 0x1D8F, 0x1D90, 0x1D91, 0x1D92, 0x1D93]
BASE_RACE_IDS = [0x13741, 0x13740, 0x13745, 0x13747, 0x13743, 0x13742, 0x13744, 0x13748, 0x13749, 0x13746]
RACE_LIST_IDS = [0xAD6B, 0xAD6F, 0xAD73, 0xAD76, 0xAD75, 0xAD72, 0xAD70, 0xAD77, 0xAD6E, 0xAD74,
                 0xAD6D, 0xFCAF, 0xAD71, 0xAD6C]
ADDON_LIST_IDS = [0xA8033, 0xA8037, 0xA8034, 0xA803B, 0xA8032, 0xA8035, 0xA8038, 0xA8031, 0xA8039, 0xA8036,
                  0xA8023, 0xF5BDF, 0xA8024, 0xA803F]
WATCHED_LIST_ID = 0xD62
VARIANT_RACE_IDS = [0x2F9B, 0xFCB1, 0xFCB3, 0xFCB5, 0xFCB7, 0xFCB9, 0xFCBB, 0xFCBD, 0xFCBF, 0xFCC4,
                    0xFCC9, 0xFCE7, 0xFCE8, 0xFCE9, 0xFCEA, 0xFCEB, 0xFCEC, 0xFCED, 0xFCEE]

KEYWORD_MOD, RACE_MOD, ADDON_MOD = 1, 2, 3
PIECES = ["cuirass", "boots", "gauntlets", "helmet", "shield"]


def fid(index, local):
    return "0x%08X" % ((index << 24) | local)


def group_folder(g, sex):
    return "race%02d\\%s" % (g, "m" if sex == 0 else "f")


def model_paths(armor_set, piece):
    # Model k: sex k % 2, pair k // 2; pair 1 carries the "_1" marker.
    base = "armor\\set%05d\\%s" % (armor_set, piece)
    return [base + "_0.nif", base + "_f_0.nif", base + "_1.nif", base + "_f_1.nif"]


def build(args):
    groups = args.groups
    # The race companion holds the first half of the blocks, family mods ("rmf...") the rest.
    blocks = []
    for g in range(groups):
        male_fallback = "Group%02d" % (g - 1) if g > 0 and g % 4 != 0 else ""
        female_fallback = "Group%02d" % (g - 2) if g > 1 and g % 3 == 0 else ""
        races = "".join("%X," % VARIANT_RACE_IDS[(g + k) % len(VARIANT_RACE_IDS)] for k in range(2))
        blocks.append("[##Group%02d|%s|%s|%s|%s|%s##]" % (g, group_folder(g, 0), group_folder(g, 1),
                                                         male_fallback, female_fallback, races))
    half = (len(blocks) + 1) // 2
    load_order = [
        {"file": "Skyrim.esm"},
        {"file": "RMF_Race_Keywords.esm"},
        {"file": "RMFRace.esp", "description": "Extra races.\r\n" + "\r\n".join(blocks[:half])},
        {"file": "RMFAdd.esp"},
        {"file": "rmfMoreGroups.esp", "description": "More groups.\r\n" + "\r\n".join(blocks[half:])},
    ]
    # Archives: a few named by the setting, the rest found through mods of the same base name.
    setting_archives = min(args.archives, 10)
    archive_names = ["Heavy - Meshes%03d.bsa" % i for i in range(setting_archives)]
    for i in range(setting_archives, args.archives):
        load_order.append({"file": "HeavyMod%03d.esp" % i})
        archive_names.append("HeavyMod%03d - Meshes.bsa" % i)
    if len(load_order) > 255:
        sys.exit("too many archives for one load order (at most %d)" % (255 - 5 + setting_archives))

    keywords = [fid(KEYWORD_MOD, k) for k in KEYWORD_IDS]
    races = [{"id": fid(0, r), "flags": 1} for r in BASE_RACE_IDS]
    races.append({"id": fid(0, 0x13750), "flags": 0})  # addons of this race are not eligible
    for i, r in enumerate(VARIANT_RACE_IDS):
        races.append({"id": fid(RACE_MOD, r), "flags": 0,
                      "keywords": [keywords[i % 10], keywords[(i + 4) % 10]]})

    # Armors and addons: the first `eligible` addons have a flagged primary race.
    addons, armors = [], []
    total_addons = args.eligible_addons + args.ineligible_addons
    per_armor = [total_addons // args.armors + (1 if a < total_addons % args.armors else 0)
                 for a in range(args.armors)]
    next_addon = 0
    for a in range(args.armors):
        ids = []
        for _ in range(per_armor[a]):
            n = next_addon
            next_addon += 1
            eligible = n < args.eligible_addons
            addon = {
                "id": fid(0, 0x100000 + n),
                "primaryRace": fid(0, BASE_RACE_IDS[n % 10]) if eligible else fid(0, 0x13750),
                "additionalRaces": [fid(0, BASE_RACE_IDS[(n + 3) % 10])],
                "models": model_paths(n // 5, PIECES[n % 5]),
                "paired": [1, n % 2],
            }
            if n % 4 == 0:
                addon["modelWords14"] = ["0x%08X" % (0x10000 + n), 0, 0, 0]
            addons.append(addon)
            ids.append(addon["id"])
        armors.append({"id": fid(0, 0x200000 + a), "addons": ids})

    # Archive entries: a third below group folders, matching the addons' mesh names; the rest in
    # ordinary folders.
    entries_left = args.archive_entries
    folder_size = 20
    archives = []
    folder_no = 0
    for i, name in enumerate(archive_names):
        share = entries_left // (len(archive_names) - i)
        entries_left -= share
        folders = []
        while share > 0:
            armor_set = folder_no // 3
            if folder_no % 3 == 0:
                g = armor_set % groups
                folder = "meshes\\%s\\armor\\set%05d" % (group_folder(g, (armor_set // groups) % 2), armor_set)
            else:
                folder = "meshes\\armor\\set%05d\\%s" % (armor_set, "m" if folder_no % 3 == 1 else "f")
            count = min(folder_size, share)
            files = []
            for k in range(count):
                piece = PIECES[k % 5]
                files.append("%s_%s%d.%s" % (piece, "f_" if k % 2 else "", (k // 5) % 2, "dds" if k % 7 == 6 else "nif"))
            folders.append({"name": folder, "files": files})
            share -= count
            folder_no += 1
        archives.append({"name": name, "folders": folders})

    # Loose files below the group folders, for the later armor sets.
    files = {}
    for n in range(args.loose_files):
        armor_set = args.archive_entries // 60 + n // 5  # the sets after those the archives cover
        g = n % groups
        path = "meshes/%s/armor/set%05d/%s_%d.nif" % (group_folder(g, (n // groups) % 2).replace("\\", "/"),
                                                       armor_set, PIECES[n % 5], n % 2)
        files[path] = ""

    # Lists: 14 + 14 lists of `list_entries` each, half shared, over a pool of plain forms.
    pool = [fid(0, 0x300000 + i) for i in range(args.list_entries * 2)]
    lists = [{"id": fid(KEYWORD_MOD, WATCHED_LIST_ID), "entries": pool[:1]}]
    for i in range(14):
        lists.append({"id": fid(RACE_MOD, RACE_LIST_IDS[i]),
                      "entries": [pool[(i * 7 + j) % len(pool)] for j in range(args.list_entries)]})
        lists.append({"id": fid(ADDON_MOD, ADDON_LIST_IDS[i]),
                      "entries": [pool[(i * 7 + args.list_entries // 2 + j) % len(pool)]
                                  for j in range(args.list_entries)]})
    collected = [{"id": fid(0, 0x400000 + i), "kind": 3, "list": fid(ADDON_MOD, ADDON_LIST_IDS[i % 14]),
                  "references": [pool[i % len(pool)]]} for i in range(args.collected)]

    return {
        "description": "Heavy synthetic load order for benchmarks (tools/gen_heavy_scenario.py %s)."
                       % " ".join(sys.argv[1:]),
        "loadOrder": load_order,
        "forms": pool,
        "keywords": keywords,
        "races": races,
        "lists": lists,
        "addons": addons,
        "armors": armors,
        "collected": collected,
        "data": {"files": files, "archives": archives},
        "settings": [{"collection": "first", "name": "sResourceArchiveList",
                      "value": ", ".join(archive_names[:setting_archives])}],
        "console": True,
        "pageHeap": False,  # hundreds of thousands of objects: more mappings than the page heap may take
        "steps": [{"do": "query"}, {"do": "load"}, {"do": "menu", "name": "Main Menu", "opening": True}],
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("-o", "--output", default="-", help="output file (default: standard output)")
    parser.add_argument("--groups", type=int, default=20)
    parser.add_argument("--armors", type=int, default=20000)
    parser.add_argument("--eligible-addons", type=int, default=30000)
    parser.add_argument("--ineligible-addons", type=int, default=2000)
    parser.add_argument("--archives", type=int, default=100)
    parser.add_argument("--archive-entries", type=int, default=60000)
    parser.add_argument("--loose-files", type=int, default=20000)
    parser.add_argument("--list-entries", type=int, default=2000)
    parser.add_argument("--collected", type=int, default=1000)
    args = parser.parse_args()
    if args.groups < 1 or args.armors < 1 or args.archives < 1:
        parser.error("at least one group, one armor and one archive")
    scenario = build(args)
    text = json.dumps(scenario, separators=(",", ":"))
    if args.output == "-":
        sys.stdout.write(text + "\n")
    else:
        with open(args.output, "w", encoding="utf-8") as out:
            out.write(text + "\n")


if __name__ == "__main__":
    main()
