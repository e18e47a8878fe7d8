#!/usr/bin/env python3
"""What changed between previews, on copies of the good game folder that make_game_folder.cpp
writes: a --since run after one loose mesh is removed and another added lists exactly those
changes; a --watch run previews again after each change made to its folder (a mesh added, a
family mod left out of plugins.txt, the plugin list removed and put back), prints what changed
each round, rewrites a page that reloads itself, stops on Ctrl-C with the last round's exit code,
and writes nothing into the game folder.
usage: preview_changes.py GAMES_FOLDER EMULATOR SKYRIMSIM_EXE"""
import json
import queue
import shutil
import signal
import subprocess
import sys
import threading
import time
from pathlib import Path

from check_preview_reports import check, finish

REMOVED = "Data/meshes/small/m/armor/cuirass_0.nif"
ADDED = "Data/meshes/small/f/armor/cuirass_f_0.nif"


def fresh_copy(games, name):
    copy = games / name
    shutil.rmtree(copy, ignore_errors=True)
    shutil.copytree(games / "good", copy, symlinks=True)
    return copy


def listing(folder):
    return sorted(p.relative_to(folder).as_posix() for p in folder.rglob("*") if p.is_file())


def preview_args(game):
    return [game, "--plugins", f"{game}/plugins.txt", "--ini", f"{game}/custom.ini"]


def check_since(games, command):
    game = fresh_copy(games, "since-game")
    first = subprocess.run(command + preview_args(game.name) + ["--json", "since-before.json"], cwd=games,
                           capture_output=True, text=True, timeout=600)
    check(first.returncode == 0, f"--since: the first run: exit {first.returncode}: {first.stderr[-2000:]}")
    (game / REMOVED).unlink()
    (game / ADDED).parent.mkdir(parents=True, exist_ok=True)
    (game / ADDED).write_text("mesh")
    second = subprocess.run(command + preview_args(game.name) + ["--since", "since-before.json", "--json",
                            "since-after.json"], cwd=games, capture_output=True, text=True, encoding="utf-8",
                            timeout=600)
    check(second.returncode == 0, f"--since: exit {second.returncode}: {second.stderr[-2000:]}")
    changes = json.loads((games / "since-after.json").read_text(encoding="utf-8"))["changes"]
    check(changes["since"].endswith("since-before.json"), f"the earlier report named: {changes['since']}")
    check([(f["path"].replace("\\", "/"), f["change"]) for f in changes["files"]] ==
          [(ADDED, "appeared"), (REMOVED, "went away")], f"exactly the two files changed: {changes['files']}")
    check([(m["variant"], m["model"], m["before"], m["now"]) for m in changes["models"]] == [
        ("'Small' from 0x00000A01 NordCuirassAA", "female 3rd person", "armor\\cuirass_f_0.nif (source path)",
         "small\\f\\armor\\cuirass_f_0.nif (group folder)"),
        ("'Small' from 0x00000A01 NordCuirassAA", "male 3rd person", "small\\m\\armor\\cuirass_0.nif (group folder)",
         "armor\\cuirass_0.nif (source path)"),
        ("'Tiny' from 0x00000A01 NordCuirassAA", "male 3rd person",
         "small\\m\\armor\\cuirass_0.nif (fallback group 'Small' folder)", "armor\\cuirass_0.nif (source path)")],
        f"the model paths the two meshes decide: {changes['models']}")
    for kind in ["variants", "armors", "problemsAppeared", "problemsGone", "warningsAppeared", "warningsGone"]:
        check(changes[kind] == [], f"no {kind} changed: {changes[kind]}")
    text = second.stdout
    check(text.index("Changes since") < text.index("Load order"), "the changes come first in the text")
    check("Data\\meshes\\small\\f\\armor\\cuirass_f_0.nif | appeared" in text, "the text lists the file")

    wrong = subprocess.run(command + preview_args(game.name) + ["--since", "since-missing.json"], cwd=games,
                           capture_output=True, text=True, timeout=600)
    check(wrong.returncode == 2 and "preview: --since" in wrong.stderr and "cannot be read" in wrong.stderr
          and not wrong.stdout, f"a missing earlier report: exit {wrong.returncode}: {wrong.stderr}")


class Watch:
    """The preview with --watch, its stdout and stderr read by threads as they come."""

    def __init__(self, command, cwd):
        self.process = subprocess.Popen(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                        text=True, encoding="utf-8", errors="replace")
        self.out, self.err = [], queue.Queue()
        self.errors = []
        threading.Thread(target=lambda: self.out.extend(self.process.stdout), daemon=True).start()
        threading.Thread(target=lambda: [self.err.put(line) for line in self.process.stderr], daemon=True).start()

    def wait_for(self, text, timeout=120):
        """Stderr up to the line holding `text`; False after the timeout."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            try:
                line = self.err.get(timeout=0.5)
            except queue.Empty:
                continue
            self.errors.append(line)
            if text in line:
                return True
        return False

    def round_text(self, number):
        """What the watch printed for round `number` (flushed before the line on stderr that says the
        round is written, but read by another thread)."""
        end = time.monotonic() + 10
        while f"== round {number} " not in "".join(self.out) and time.monotonic() < end:
            time.sleep(0.1)
        time.sleep(0.3)
        text = "".join(self.out)
        start = text.find(f"== round {number} ")
        end = text.find(f"== round {number + 1} ")
        return text[start:end if end >= 0 else len(text)] if start >= 0 else ""


def check_watch(games, command):
    game = fresh_copy(games, "watch-game")
    files_before = listing(game)
    watch = Watch(command + preview_args(game.name) + ["--watch", "--json", "watch.json", "--html", "watch.html"],
                  games)
    started = watch.wait_for("Ctrl-C stops")
    check(started, f"the watch started: {''.join(watch.errors)[-2000:]}")
    plugins = (game / "plugins.txt").read_bytes()
    steps = [
        ("a mesh added", lambda: ((game / ADDED).parent.mkdir(parents=True, exist_ok=True),
                                  (game / ADDED).write_text("mesh")),
         ["Data\\meshes\\small\\f\\armor\\cuirass_f_0.nif | appeared",
          "small\\f\\armor\\cuirass_f_0.nif (group folder)"]),
        ("a family mod left out", lambda: (game / "plugins.txt").write_bytes(plugins.replace(b"rmfExtra.esp\r\n", b"")),
         ["plugins.txt | changed", "Variants per armor", "went away"]),
        ("the plugin list removed", lambda: (game / "plugins.txt").unlink(),
         ["nothing reported:", "cannot read the plugin list"]),
        ("the plugin list back", lambda: (game / "plugins.txt").write_bytes(plugins),
         ["plugins.txt | changed", "6 variant(s)"]),
    ]
    for number, (what, change, expected) in enumerate(steps, start=2):
        if not started:
            break
        change()
        written = watch.wait_for(f"round {number} written")
        check(written, f"{what}: round {number} was written: {''.join(watch.errors)[-2000:]}")
        text = watch.round_text(number)
        for piece in expected:
            check(piece in text, f"{what}: round {number} says {piece!r}: {text}")
        check(len(text.splitlines()) <= 40, f"{what}: round {number} fits a screen: {len(text.splitlines())} lines")
    if started:
        last = json.loads((games / "watch.json").read_text(encoding="utf-8"))
        check(last["changes"]["since"] == "the previous round" and last["totals"]["variants"] == 6,
              f"the JSON rewritten by the last round: {last['changes']}")
        page = (games / "watch.html").read_text(encoding="utf-8")
        check("http-equiv=refresh" in page and "Changes since the previous round" in page,
              "the page reloads itself and shows the round's changes")
    watch.process.send_signal(signal.SIGINT)
    try:
        code = watch.process.wait(timeout=60)
    except subprocess.TimeoutExpired:
        watch.process.kill()
        code = None
    check(watch.wait_for("watch: stopped", timeout=5), f"Ctrl-C stops the watch: {''.join(watch.errors)[-2000:]}")
    check(code == 0, f"the watch ends with the last round's code: {code}")
    files_after = listing(game)
    check(files_after == sorted(files_before + [ADDED]), f"nothing written into the game folder: {files_after}")


def main():
    games, emulator, skyrimsim = Path(sys.argv[1]), sys.argv[2], sys.argv[3]
    command = [emulator, skyrimsim, "rmf_preview.dll"]
    check_since(games, command)
    check_watch(games, command)
    return finish("preview changes")


if __name__ == "__main__":
    sys.exit(main())
