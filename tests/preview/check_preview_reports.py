#!/usr/bin/env python3
"""Checks the preview's reports on the game folders make_game_folder.cpp writes: the JSON report
shows every part a mod author needs, the damaged folder is reported and previewed all the same,
the folder with non-ASCII names is read as the game reads it, and the HTML page holds a table per
armor. The page is loaded in headless Chromium when it is
installed (scripts/install-deps.sh installs it), otherwise parsed with html.parser."""
import json
import shutil
import subprocess
import sys
from html.parser import HTMLParser
from pathlib import Path

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def block(report, group):
    for mod in report["directives"]["mods"]:
        for b in mod["blocks"]:
            if b["group"] == group:
                return mod["file"], b
    raise AssertionError(f"no block for group {group}")


def variant(report, group):
    for armor in report["armors"]:
        for v in armor["variants"]:
            if v.get("group") == group:
                return armor, v
    raise AssertionError(f"no variant for group {group}")


def check_good(report):
    files = report["loadOrder"]["files"]
    check([f["file"] for f in files] == ["Skyrim.esm", "RMF_Race_Keywords.esm", "RMFRace.esp", "rmfExtra.esp",
                                         "RMFAdd.esp"], "load order from plugins.txt, Unlisted.esp left out")
    check("plugins.txt given with --plugins" in report["loadOrder"]["source"], "the load order names its file")
    check(report["loadOrder"]["assumption"] is None, "nothing assumed with a plugin list")
    check(files[2]["description"].startswith("Petites races \u201cs\u00e9lectionn\u00e9es\u201d <b>&</b>"),
          "the Windows-1252 description shown as UTF-8")
    check(report["archiveList"]["value"] == "Extra.bsa" and report["archiveList"]["source"].endswith("custom.ini"),
          "the archive list from the INI given, not the folder's Skyrim.ini")
    check(report["problems"] == [], "no problem in the good folder")

    companions = report["companions"]
    check([(f["file"], f["position"]) for f in companions["files"]] ==
          [("RMFAdd.esp", 4), ("RMF_Race_Keywords.esm", 1), ("RMFRace.esp", 2)], "companions found with positions")
    check(companions["setupRuns"], "the setup runs")
    entered = [(p["keyword"]["editorId"], p["baseRace"]["editorId"]) for p in companions["baseRaces"] if p["entered"]]
    check(entered == [("RMF_NordKeyword", "NordRace"), ("RMF_ImperialKeyword", "ImperialRace")], "base-race map")
    first = companions["listGroups"][0]
    check(first["raceCompanionList"]["editorId"] == "RMF_RaceList0" and first["raceCompanionList"]["entries"] == 2
          and first["addonCompanionList"]["formId"] == "0x040A8033", "list group 0 from both companions")
    check(len(companions["listGroups"]) == 14, "14 list groups")

    mod, small = block(report, "Small")
    check(mod == "RMFRace.esp" and small["maleFolder"] == "small\\m" and small["femaleFolder"] == "small\\f",
          "Small's folders")
    check(small["races"] == [{"formId": "0x02002F9B", "editorId": "RMF_SmallNord"}], "Small's race with editor ID")
    _, tiny = block(report, "Tiny")
    check(tiny["maleFallback"] == "Small" and tiny["femaleFallback"] == "Default", "Tiny's fallbacks")
    check(tiny["femaleFolder"] is None, "Tiny's unsafe female folder replaced by the placeholder, shown as no folder")
    ignored = " | ".join(i["what"] + ": " + i["why"] for i in tiny["ignored"])
    for expected in ["female folder '..\\evil'", "female fallback 'Nope'", "race id 'zz'",
                     "race id '801' (0x02000801): is a keyword, not a race",
                     "race id 'ABCDEF' (0x02ABCDEF): no race"]:
        check(expected in ignored, f"Tiny ignores {expected}: {ignored}")
    warnings = " | ".join(tiny["warnings"])
    check("'Tiny/M' holds '/'" in warnings and "'Tiny/M' holds capital letters" in warnings,
          f"Tiny's folder warnings: {warnings}")
    check("FOUTRE" not in json.dumps(report), "the placeholder is never shown as its text")
    _, empty = block(report, "Empty")
    check(any("no races" in w for w in empty["warnings"]), "a group with no races is warned about")
    cycles = {(c["group"], c["sex"]) for c in report["directives"]["fallbackCycles"]}
    check(("Knot", "male") in cycles and ("Loop", "female") in cycles, f"fallback cycles: {cycles}")

    groups = {g["group"]: g for g in report["meshes"]["groups"]}
    check(groups["Small"]["male"]["loose"] == ["meshes\\small\\m\\armor\\cuirass_0.nif"], "Small's loose mesh")
    check(groups["Small"]["male"]["archives"] == {"Data\\Extra.bsa": ["meshes\\small\\m\\armor\\cuirass_1.nif"]},
          "Small's mesh in the INI's archive")
    check(groups["Small"]["female"]["archives"] == {"Data\\RMFRace.bsa": ["meshes\\small\\f\\armor\\cuirass_f_1.nif"]},
          "Small's mesh in the race companion's archive")

    # The plugin matches archive entries in lower case: a folder with capitals finds loose meshes only.
    _, caps = block(report, "Caps")
    check(any("'Caps\\m' holds capital letters" in w for w in caps["warnings"]), "Caps is warned about")
    check(groups["Caps"]["male"]["loose"] == ["meshes\\caps\\m\\armor\\cuirass_0.nif"]
          and groups["Caps"]["female"]["archives"] == {}, f"Caps' meshes: {groups['Caps']}")
    _, v = variant(report, "Caps")
    check([(m["path"], m["from"]) for m in v["models"][:2]] == [
        ("Caps\\m\\armor\\cuirass_0.nif", "group folder"), ("armor\\cuirass_f_0.nif", "source path")],
        f"Caps' model paths: {v['models']}")

    armor, v = variant(report, "Small")
    check(armor["editorId"] == "NordCuirass" and len(armor["variants"]) == 6, "one variant per group for the armor")
    check(v["source"]["editorId"] == "NordCuirassAA" and v["races"] == small["races"], "Small's variant races")
    check([(m["path"], m["from"]) for m in v["models"]] == [
        ("small\\m\\armor\\cuirass_0.nif", "group folder"),
        ("armor\\cuirass_f_0.nif", "source path"),
        ("small\\m\\armor\\cuirass_1.nif", "group folder"),
        ("small\\f\\armor\\cuirass_f_1.nif", "group folder")], f"Small's model paths: {v['models']}")
    _, v = variant(report, "Tiny")
    check([(m["path"], m["from"]) for m in v["models"]] == [
        ("small\\m\\armor\\cuirass_0.nif", "fallback group 'Small' folder"),
        ("armor\\cuirass_f_0.nif", "source path"),
        ("small\\m\\armor\\cuirass_1.nif", "fallback group 'Small' folder"),
        ("armor\\cuirass_f_0.nif", "source path (paired _1 mesh turned to _0)")], f"Tiny's model paths: {v['models']}")
    check(v["races"] == [], "Tiny's race serves another base race")
    check("RMF_SmallImperial (0x0200FCB1) stands for ImperialRace (0x00013740)" in v.get("racesWhyNone", "")
          and "source addon serves (NordRace (0x00013741))" in v["racesWhyNone"], f"why Tiny's variant has no race: {v}")
    # The lookup chain: Tiny's own folder, then Small's, where the mesh lies loose; the placeholder
    # female folder is asked with no key shown, and its fallback ends the chain.
    check([(t["group"], t["key"], t["found"]) for t in v["models"][0]["tried"]] == [
        ("Tiny", "meshes\\tiny/m\\armor\\cuirass_0.nif", []),
        ("Small", "meshes\\small\\m\\armor\\cuirass_0.nif", ["loose"])], f"Tiny's male chain: {v['models'][0]}")
    check([(t["group"], t["key"]) for t in v["models"][1]["tried"]] == [("Tiny", None)],
          f"Tiny's female chain: {v['models'][1]}")
    check(v["models"][2]["tried"][1]["found"] == ["Data\\Extra.bsa"], "a key found in an archive names it")

    totals = report["totals"]
    check(totals["variants"] == 6 and totals["groups"] == 6 and totals["pathsFromGroupFolders"] == 4
          and totals["pathsFromFallbackFolders"] == 2 and totals["pathsDisagreeing"] == 0, f"totals {totals}")
    check(totals["setupMilliseconds"] > 0, "the setup's time")
    check(report["game"]["pluginLoaded"] and report["game"]["diagnostics"] == [], "the plugin ran cleanly")

    # What a later --since or --watch compares: the lists, the INIs, Data's files, the loose meshes (below
    # a group folder as its block names it: "Caps").
    check(report["changes"] is None, "no changes section without --since")
    read = {f["path"]: f["size"] for f in report["filesRead"]}
    for path in ["plugins.txt", "custom.ini", "Data\\Skyrim.esm", "Data\\Extra.bsa", "Data\\Unlisted.esp",
                 "Data\\meshes\\small\\m\\armor\\cuirass_0.nif", "Data\\meshes\\Caps\\m\\armor\\cuirass_0.nif"]:
        check(read.get(path) is not None, f"{path} among the files read: {sorted(read)}")
    check(read.get("Skyrim_default.ini", 0) is None, "a setup file that is not there is stamped as such")


def check_damaged(report):
    problems = " | ".join(report["problems"])
    check("rmfBroken.esp, offset 0" in problems, f"the damaged plugin named with its offset: {problems}")
    check("Data\\Broken.bsa: its directory runs past the end of the file" in problems,
          f"the damaged archive named: {problems}")
    check("rmfGone.esp (line 6 of plugins.txt): not in Data" in problems, f"a listed file that is not there: {problems}")
    check("the game cannot load that file, so none of its records are previewed" in problems,
          "the damaged file is left out whole")
    check(report["loadOrder"]["files"][5]["file"] == "rmfBroken.esp" and not report["loadOrder"]["files"][5]["read"],
          "the damaged plugin keeps its place, the missing one takes none, and the damaged one is not read")
    check(report["totals"]["variants"] == 6, "the rest is previewed")
    _, v = variant(report, "Small")
    check(v["models"][2]["path"] == "small\\m\\armor\\cuirass_1.nif", "the good archive is still used")


NAMES_GAME = "\u540d\u524d \u00dcn\u00ef"
UBER = "rmf\u00dcberR\u00fcstung.esp"


def check_names(report, text):
    files = report["loadOrder"]["files"]
    check([(f["file"], f["master"]) for f in files] == [
        ("Skyrim.esm", True), ("RMF_Race_Keywords.esm", True), ("False.esp", True), ("Update.esm", True),
        ("Unflagged.esm", False), ("RMFRace.esp", False), (UBER, False), ("RMFAdd.esp", False)],
        f"the game's order from the profile's plugins.txt: {[f['file'] for f in files]}")
    why = {f["file"]: f["why"] for f in files}
    check("not listed; the game always loads Update.esm" in why["Update.esm"], why["Update.esm"])
    check("this .esp loads among the masters" in why["False.esp"], why["False.esp"])
    check("no master flag" in why["Unflagged.esm"], why["Unflagged.esm"])
    check("the profile's plugins.txt" in report["loadOrder"]["source"], report["loadOrder"]["source"])
    check(report["archiveList"]["value"] == "\u00cbxtra.bsa" and "profile's Skyrim.ini" in report["archiveList"]["source"],
          f"the archive list from the profile's UTF-16 INI: {report['archiveList']}")
    check(report["problems"] == [] and report["loadOrder"]["assumption"] is None, f"clean: {report['problems']}")
    check(report["gameFolder"].endswith(NAMES_GAME), f"the CJK game folder: {report['gameFolder']}")
    check(any(m["file"] == UBER for m in report["directives"]["mods"]), "the non-ASCII plugin's blocks are read")
    groups = {g["group"]: g for g in report["meshes"]["groups"]}
    check("Inactive" not in groups, "the group of a plugin left out of the list is not read")
    check(groups["Uber"]["male"]["archives"] == {"Data\\\u00cbxtra.bsa": ["meshes\\uber\\m\\armor\\cuirass_1.nif"]},
          f"the non-ASCII archive read by the preview: {groups['Uber']}")
    _, v = variant(report, "Uber")
    check((v["models"][2]["path"], v["models"][2]["from"]) == ("uber\\m\\armor\\cuirass_1.nif", "group folder"),
          f"the plugin in the game found the mesh in the non-ASCII archive: {v['models']}")
    check(UBER in text and NAMES_GAME in text, "the text report shows the names in UTF-8")
    check(report["game"]["pluginLoaded"] and report["game"]["diagnostics"] == [], "the plugin ran cleanly")


def named(entries, name):
    for entry in entries:
        if entry.get("editorId") == name or entry.get("formId") == name:
            return entry
    raise AssertionError(f"no entry {name}")


def race_answer(report, race, armor):
    """'served', or the reason the race's variants leave this armor out."""
    r = named(report["races"], race)
    if any(a["editorId"] == armor for a in r["served"]):
        return "served"
    for reason in r["notServed"]:
        if any(a["editorId"] == armor for a in reason["armors"]):
            return reason["why"]
    raise AssertionError(f"{armor} missing from the answer for {race}")


def check_reasons(report):
    """Each reason and warning raised once in the reasons folder; its counterpart is beside it."""
    check(report["problems"] == [], f"no problem in the reasons folder: {report['problems']}")
    outcomes = report["outcomes"]["armors"]
    check({a["editorId"] for a in outcomes} == {"MixedCuirass", "NoAddonArmor", "ChildArmor", "ImperialHelmet"},
          "every armor of the load order has an outcome, with or without variants")
    cuirass = named(outcomes, "MixedCuirass")
    for addon, expected in [("NordAA", None),
                            ("NoRaceAA", "it has no primary race"),
                            ("ChildAA", "primary race ChildRace (0x00013742) is not playable"),
                            ("KeywordRaceAA", "primary race 0x00000C01 is a keyword, not a race"),
                            ("NotARaceKeyword", "names a keyword, not an armor addon")]:
        a = named(cuirass["addons"], addon)
        check(a["eligible"] == (expected is None) and (expected is None or expected in a["why"]),
              f"addon {addon}: expected {expected}, got {a}")
    for armor, variants, why in [("MixedCuirass", 8, "8 variant(s): 8 group(s) x 1 eligible addon(s)"),
                                 ("ImperialHelmet", 8, "8 variant(s)"),
                                 ("NoAddonArmor", 0, "no variant: the armor has no addon"),
                                 ("ChildArmor", 0, "no variant: none of its 1 addon(s) is eligible")]:
        a = named(outcomes, armor)
        check(a["variants"] == variants and why in a["why"], f"armor {armor}: {a['variants']}, {a['why']}")

    for race, armor, expected in [
            ("RMF_SmallNord", "MixedCuirass", "served"),
            ("RMF_SmallImperial", "MixedCuirass", "served"),  # through the addon's additional race
            ("RMF_SmallImperial", "ImperialHelmet", "served"),
            ("RMF_SmallNord", "ImperialHelmet",
             "no eligible addon of the armor serves a base race it stands for (NordRace (0x00013741))"),
            ("RMF_SmallNord", "ChildArmor", "no addon of the armor is eligible"),
            ("RMF_SmallNord", "NoAddonArmor", "the armor has no addon"),
            ("RMF_Orphan", "MixedCuirass", "none of its keywords is in the base-race map"),
            ("RMF_Gone", "MixedCuirass", "no group lists it any more")]:
        answer = race_answer(report, race, armor)
        check(expected in answer, f"{race} in {armor}: expected {expected!r}, got {answer!r}")
    check(named(report["races"], "RMF_Gone")["groups"] == [] and
          named(report["races"], "RMF_Gone")["namedIn"] == [{"file": "RMFRace.esp", "group": "Gone"}],
          "a race named only in a replaced block")

    # A race listed twice: each entry of the variant says where it came from.
    _, v = [(a, v) for a in report["armors"] if a["editorId"] == "MixedCuirass"
            for v in a["variants"] if v.get("group") == "Small"][0]
    check([r["editorId"] for r in v["races"]] == ["RMF_SmallNord", "RMF_SmallImperial", "RMF_Twin", "RMF_Twin"],
          f"Small's races on the cuirass: {v['races']}")
    sources = v.get("racesFrom", [])
    for i, expected in enumerate(["the source addon's primary race", "additional race #1 of the source addon",
                                  "RMF_NordKeyword (0x01001D8A) stands for NordRace (0x00013741), the source addon's primary",
                                  "RMF_ImperialKeyword (0x01001D8B) stands for ImperialRace (0x00013740), additional race #1"]):
        check(i < len(sources) and expected in sources[i], f"race {i} of Small's variant: {sources}")
    check(v["models"][3]["path"] is None and v["models"][3]["sourcePath"] is None, "an empty source path is none")
    _, gone = [(a, v) for a in report["armors"] if a["editorId"] == "MixedCuirass"
               for v in a["variants"] if v.get("group") == "Gone"][0]
    check(gone["races"] == [] and gone.get("racesWhyNone") == "group 'Gone' lists no race",
          f"a variant of a group without races: {gone}")

    warnings = [(w["where"], w["warning"]) for w in report["warnings"]]

    def warned(where, text):
        return any(where in w and text in t for w, t in warnings)
    for where, text, raised in [
            ("rmfOpen.esp", "is never closed", True),
            ("Outsider.esp", "they are never read", True),
            ("block 'Slash'", "ends in '\\'", True),
            ("group 'Pre', male", "only as the start of the longer folder name 'prefixed'", True),
            ("group 'Bare', male", "holds no mesh", True),
            ("block 'Evil'", "'..\\evil' leaves the mesh folder", True),
            ("group 'Linked', male", "holds the directory link 'Data/meshes/linked/more'", True),
            # Their counterparts: a closed block, a folder with its own meshes and no link, an empty
            # folder field (the placeholder, asked for), a folder without a trailing separator.
            ("block 'Open'", "is never closed", False),
            ("'Small'", "", False),
            ("group 'Bare', female", "", False),
            ("block 'Bare'", "leaves the mesh folder", False),
            ("group 'Slash', male", "holds no mesh", False),
            ("group 'Linked', female", "", False)]:
        check(warned(where, text) == raised, f"warning at {where} {text!r} raised={raised}: {warnings}")
    check(len([m for m in report["directives"]["mods"] if m["file"] == "rmfOpen.esp"][0]["blocks"]) == 1,
          "the closed block before the unclosed one is read")
    groups = {g["group"]: g for g in report["meshes"]["groups"]}
    check(groups["Bare"]["female"]["folder"] is None and groups["Bare"]["female"]["placeholder"],
          "the placeholder folder is named as such")


def check_warnings_absent(report, game):
    for unwanted in ["never closed", "never read", "ends in", "only as the start", "directory link"]:
        check(not any(unwanted in w["warning"] for w in report["warnings"]), f"{game}: no warning '{unwanted}'")


class Tables(HTMLParser):
    def __init__(self):
        super().__init__()
        self.armor_tables = []
        self.details = 0
        self.text = []

    def handle_starttag(self, tag, attrs):
        attributes = dict(attrs)
        if tag == "table" and "armor" in (attributes.get("class") or "").split():
            self.armor_tables.append(attributes.get("data-armor"))
        if tag == "details":
            self.details += 1

    def handle_data(self, data):
        self.text.append(data)


def check_html(path):
    page = path.read_text(encoding="utf-8")
    browser = shutil.which("chromium-headless-shell") or shutil.which("chromium")
    if browser:
        # The DOM as the browser built it from the page.
        dom = subprocess.run([browser, "--no-sandbox", "--headless", "--disable-gpu", "--dump-dom", path.resolve().as_uri()],
                             capture_output=True, text=True, timeout=120).stdout
        check("<html" in dom, "the browser loaded the page")
        print(f"{path.name}: loaded in {Path(browser).name}")
    else:
        dom = page
        print(f"{path.name}: no headless browser here, checked by parsing")
    tables = Tables()
    tables.feed(dom)
    check(tables.armor_tables == ["0x00000B01"], f"one armor table: {tables.armor_tables}")
    check(tables.details >= 4, "collapsible sections")
    text = "".join(tables.text)
    check("Petites races \u201cs\u00e9lectionn\u00e9es\u201d <b>&</b>" in text,
          "the description shown as text, its markup escaped")
    check("&lt;b&gt;&amp;&lt;/b&gt;" in page, "the description's markup escaped in the page")


class Sections(HTMLParser):
    """The open state of each race and armor section, the links inside each, and its text."""
    def __init__(self):
        super().__init__()
        self.sections = {}
        self.stack = []

    def handle_starttag(self, tag, attrs):
        attributes = dict(attrs)
        if tag == "details":
            self.stack.append(attributes.get("id"))
            if attributes.get("id"):
                self.sections[attributes["id"]] = {"open": "open" in attributes, "links": [], "text": ""}
        if tag == "a" and "href" in attributes:
            for section in self.stack:
                if section:
                    self.sections[section]["links"].append(attributes["href"])

    def handle_endtag(self, tag):
        if tag == "details" and self.stack:
            self.stack.pop()

    def handle_data(self, data):
        for section in self.stack:
            if section:
                self.sections[section]["text"] += data


def browse(path, anchor):
    """The page's DOM after the browser opened it at the anchor and ran its script; None without one."""
    browser = shutil.which("chromium-headless-shell") or shutil.which("chromium")
    if not browser:
        return None
    url = path.resolve().as_uri() + "#" + anchor
    dom = subprocess.run([browser, "--no-sandbox", "--headless", "--disable-gpu", "--dump-dom", url],
                         capture_output=True, text=True, timeout=120).stdout
    sections = Sections()
    sections.feed(dom)
    return sections.sections


def check_reasons_html(path):
    """A mod author's path through the page: the race's link in the contents, then the armor's."""
    race, armor = "race-02002F9B", "armor-00000B04"
    first = browse(path, race)
    if first is None:
        print(f"{path.name}: no headless browser here, the walk through the page is not checked")
        return
    check(first[race]["open"], "the race's section opens at its link")
    check("#" + armor in first[race]["links"], f"the race's section links to the armor: {first[race]['links']}")
    check("no eligible addon of the armor serves a base race it stands for" in first[race]["text"],
          "the race's section gives the reason")
    second = browse(path, armor)
    check(second[armor]["open"] and "ImperialAA" in second[armor]["text"] and "group 'Small' lists it" in
          second[armor]["text"], "the armor's section opens and shows its addons and its variants' races")
    print(f"{path.name}: followed {race} to {armor} in the browser")


def check_untouched(games, game, listing=None):
    """The preview writes nothing into the game folder: its files are those the test wrote."""
    folder = games / game
    now = sorted(f"{p.relative_to(folder).as_posix()} {p.stat().st_size}" for p in folder.rglob("*") if p.is_file())
    expected = (games / f"{listing or game}.files").read_text(encoding="utf-8").splitlines()
    check(now == expected, f"nothing written into {game}")


def main():
    games = Path(sys.argv[1])
    for game in ["good", "damaged", "reasons"]:
        check_untouched(games, game)
    check_untouched(games, NAMES_GAME, "names")
    good = json.loads((games / "good.json").read_text(encoding="utf-8"))
    check_good(good)
    check_warnings_absent(good, "good")
    check_damaged(json.loads((games / "damaged.json").read_text(encoding="utf-8")))
    check_reasons(json.loads((games / "reasons.json").read_text(encoding="utf-8")))
    check_names(json.loads((games / "names.json").read_text(encoding="utf-8")),
                (games / "names.txt").read_text(encoding="utf-8"))
    check_html(games / "good.html")
    check_reasons_html(games / "reasons.html")
    check(UBER in (games / "names.html").read_text(encoding="utf-8"), "the page shows the non-ASCII name")
    return finish("preview reports")


def finish(what):
    """Prints the failures and the closing line; the exit status."""
    for failure in failures:
        print("FAILED:", failure)
    print(f"{what}: {0 if failures else 1} passed, {1 if failures else 0} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
