#!/usr/bin/env python3
"""Runs the preview on the game folders make_game_folder.cpp writes, each run with the exit code
and first message it must give: the good folder previews cleanly (0), the damaged one lists its
problems (3), the folders on which the plugin makes nothing give 4, the folder that raises every reason and warning previews cleanly (0), the folder with non-ASCII names previews from inside its own CJK path with a mod
manager's profile (0), and each wrong input gives one line and exit 2 before any work. The reports
themselves are checked by check_preview_reports.py.
usage: run_previews.py GAMES_FOLDER EMULATOR SKYRIMSIM_EXE"""
import subprocess
import sys
from pathlib import Path

from check_preview_reports import NAMES_GAME, check, finish


def run(games, command, what, args, expected_code, expected_message=None, cwd=None):
    result = subprocess.run(command + args, cwd=cwd or games, capture_output=True, text=True, encoding="utf-8",
                            errors="replace", timeout=600)
    print(f"{what}: exit {result.returncode}")
    check(result.returncode == expected_code,
          f"{what}: exit {result.returncode}, expected {expected_code}; stderr: {result.stderr[-2000:]}")
    if expected_message is not None:
        lines = [line for line in result.stderr.splitlines() if line.startswith("preview: ")]
        check(len(lines) == 1 and expected_message in lines[0], f"{what}: expected one line with '{expected_message}', got {lines}")
        check(not result.stdout, f"{what}: a report was written although the input was wrong")
    return result


def main():
    games, emulator, skyrimsim = Path(sys.argv[1]), sys.argv[2], sys.argv[3]
    command = [emulator, skyrimsim, "rmf_preview.dll"]
    for game, code in [("good", 0), ("damaged", 3), ("reasons", 0), ("no-race-companion", 4),
                       ("unloadable-race-companion", 4), ("empty-list", 4), ("accounting", 3)]:
        run(games, command, game,
            [game, "--plugins", f"{game}/plugins.txt", "--ini", f"{game}/custom.ini", "--json", f"{game}.json",
             "--html", f"{game}.html"], code)
    names = run(games, command, "names (CJK game path, profile)",
                [".", "--profile", "profile", "--json", "../names.json", "--html", "../names.html"], 0,
                cwd=games / NAMES_GAME)
    (games / "names.txt").write_text(names.stdout, encoding="utf-8")

    wrong = [
        ("a missing folder", ["missing"], "no such folder: 'missing'"),
        ("a file as the game folder", ["good/plugins.txt"], "'good/plugins.txt' is a file, not a game folder"),
        ("a folder without Data", ["no-data"], "'no-data' has no Data folder"),
        ("Data given as the game folder", ["good/Data"], "'good/Data' is itself a Data folder"),
        ("no Skyrim.esm", ["no-game-master"], "has no Skyrim.esm in Data"),
        ("--json into a missing folder", ["good", "--json", "nowhere/report.json"], "no such folder"),
        ("an unreadable plugin list", ["good", "--plugins", "good/missing.txt"], "cannot read the plugin list"),
        ("two lists at once", ["good", "--plugins", "good/plugins.txt", "--load-order", "good/plugins.txt"],
         "give one of --plugins, --profile and --load-order"),
        ("an unknown option", ["good", "--colour"], "unknown option --colour"),
        ("a folder given as the plugin list", ["good", "--plugins", "good"],
         "is a folder, not a file; for a mod manager's profile folder give --profile"),
    ]
    for what, args, message in wrong:
        run(games, command, what, args, 2, message)
    check(not (games / "nowhere").exists(), "the --json check made the missing folder")
    helped = run(games, command, "--help", ["--help"], 0)
    check("usage:" in helped.stdout and "  4  reported: the plugin makes nothing" in helped.stdout,
          f"--help prints the usage and the exit codes: {helped.stdout}")
    # A path typed as a Unix one comes back as typed, not through a drive letter.
    typed = str((games / "good").resolve())
    shown = run(games, command, "a Unix path", [typed, "--plugins", typed + "/plugins.txt", "--ini",
                                                 typed + "/custom.ini"], 0)
    check(f"RaceMeshForge preview of {typed}\n" in shown.stdout and f"--plugins: {typed}/plugins.txt" in shown.stdout,
          f"the paths shown as typed: {shown.stdout[:600]}")
    return finish("preview runs")


if __name__ == "__main__":
    sys.exit(main())
