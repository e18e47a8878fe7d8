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
    check(tiny["femaleFolder"] == "FOUTRE LE CAMP", "Tiny's unsafe female folder replaced")
    ignored = " | ".join(i["what"] + ": " + i["why"] for i in tiny["ignored"])
    for expected in ["female folder '..\\evil'", "female fallback 'Nope'", "race id 'zz'",
                     "race id '801' (0x02000801): is a keyword, not a race",
                     "race id 'ABCDEF' (0x02ABCDEF): no race"]:
        check(expected in ignored, f"Tiny ignores {expected}: {ignored}")
    warnings = " | ".join(tiny["warnings"])
    check("'Tiny/M' holds '/'" in warnings and "'Tiny/M' holds capital letters" in warnings,
          f"Tiny's folder warnings: {warnings}")
    check("FOUTRE" not in warnings, "no warning about the placeholder")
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

    totals = report["totals"]
    check(totals["variants"] == 6 and totals["groups"] == 6 and totals["pathsFromGroupFolders"] == 4
          and totals["pathsFromFallbackFolders"] == 2 and totals["pathsDisagreeing"] == 0, f"totals {totals}")
    check(totals["setupMilliseconds"] > 0, "the setup's time")
    check(report["game"]["pluginLoaded"] and report["game"]["diagnostics"] == [], "the plugin ran cleanly")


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


def check_untouched(games, game, listing=None):
    """The preview writes nothing into the game folder: its files are those the test wrote."""
    folder = games / game
    now = sorted(f"{p.relative_to(folder).as_posix()} {p.stat().st_size}" for p in folder.rglob("*") if p.is_file())
    expected = (games / f"{listing or game}.files").read_text(encoding="utf-8").splitlines()
    check(now == expected, f"nothing written into {game}")


def main():
    games = Path(sys.argv[1])
    check_untouched(games, "good")
    check_untouched(games, "damaged")
    check_untouched(games, NAMES_GAME, "names")
    check_good(json.loads((games / "good.json").read_text(encoding="utf-8")))
    check_damaged(json.loads((games / "damaged.json").read_text(encoding="utf-8")))
    check_names(json.loads((games / "names.json").read_text(encoding="utf-8")),
                (games / "names.txt").read_text(encoding="utf-8"))
    check_html(games / "good.html")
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
