#!/usr/bin/env python3
"""Checks every example scenario's waits against the background thread's timing, read from
runtime/sync_thread.h, so that neither repeats the other's numbers: after the watched menu opens,
a scenario waits at least half a poll before it changes a list (the thread takes its starting total
first), and after its last list change it waits at least two polls and the settle time (a change
is seen at the next poll, settles, and the pass runs)."""
import json
import pathlib
import re
import sys

root = pathlib.Path(__file__).resolve().parent.parent
header = (root / "runtime" / "sync_thread.h").read_text()
poll = int(re.search(r"kPollInterval\{(\d+)\}", header).group(1)) / 1000
settle = int(re.search(r"kSettleTime\{(\d+)\}", header).group(1)) / 1000
list_changes = {"listAppend", "listRemove", "listSetSecond"}

problems = []
for path in sorted((root / "examples").glob("*.json")):
    steps = json.loads(path.read_text()).get("steps", [])
    opened = False
    waited_since_open = 0.0
    last_change = None
    waited_since_change = 0.0
    for step in steps:
        kind = step.get("do")
        if kind == "menu" and step.get("opening", True):
            opened, waited_since_open = True, 0.0
        elif kind == "wait":
            waited_since_open += step["seconds"]
            waited_since_change += step["seconds"]
        elif kind in list_changes and opened:
            if last_change is None and waited_since_open < poll / 2:
                problems.append(f"{path.name}: a list changes {waited_since_open} s after the menu opened "
                                f"(the thread needs {poll / 2} s to take its starting total)")
            last_change, waited_since_change = kind, 0.0
    if last_change is not None and waited_since_change < 2 * poll + settle:
        problems.append(f"{path.name}: waits {waited_since_change} s after its last list change, "
                        f"the pass needs up to {2 * poll + settle} s")

for problem in problems:
    print(problem)
sys.exit(1 if problems else 0)
