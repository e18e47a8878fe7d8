#!/usr/bin/env python3
"""The preview's benchmark (scripts/bench-preview.sh runs it): the tests' good game folder with the
generated 340 MB master as its Skyrim.esm, previewed with all three reports several times (wall
time, each step's time from the preview's progress lines, the largest resident size, the reports'
sizes); the page opened in headless Chromium when it is installed; and --watch rounds on the tests'
good folder, each from one loose file changed to the round's reports written. Prints the median
and the range of each figure; asserts nothing.
usage: preview_bench.py DATA_FOLDER GAMES_FOLDER WINE_RUN SKYRIMSIM_EXE RUNS"""
import os
import re
import resource
import shutil
import signal
import statistics
import subprocess
import sys
import threading
import time
from pathlib import Path


def spread(values, unit, scale=1.0, digits=2):
    values = [v * scale for v in values]
    return (f"median {statistics.median(values):.{digits}f} {unit} "
            f"(min {min(values):.{digits}f}, max {max(values):.{digits}f}, {len(values)} runs)")


def timed(command, cwd, stdout):
    """Wall seconds, the largest resident size of the children so far (MB), stderr."""
    start = time.monotonic()
    result = subprocess.run(command, cwd=cwd, stdout=stdout, stderr=subprocess.PIPE, text=True, errors="replace")
    seconds = time.monotonic() - start
    if result.returncode != 0:
        print(f"exit {result.returncode}: {result.stderr[-2000:]}", file=sys.stderr)
    return seconds, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024, result.stderr


def large_folder(data, games):
    folder = data / "preview-large"
    master = data / "large_master.esm"
    shutil.rmtree(folder, ignore_errors=True)
    shutil.copytree(games / "good", folder, symlinks=True)
    (folder / "Data" / "Skyrim.esm").unlink()
    try:
        os.link(master, folder / "Data" / "Skyrim.esm")
    except OSError:
        shutil.copyfile(master, folder / "Data" / "Skyrim.esm")
    return folder


def bench_large(data, games, wine, skyrimsim, runs):
    folder = large_folder(data, games)
    out = data / "preview-large-report"
    out.mkdir(exist_ok=True)
    command = [wine, skyrimsim, "rmf_preview.dll", folder.name, "--plugins", f"{folder.name}/plugins.txt", "--ini",
               f"{folder.name}/custom.ini", "--json", f"{out.name}/report.json", "--html", f"{out.name}/report.html"]
    walls, steps = [], {}
    rss = 0.0
    for _ in range(runs):
        with open(out / "report.txt", "w") as text:
            seconds, rss, stderr = timed(command, data, text)
        walls.append(seconds)
        for step, ms in re.findall(r"^(.*) \((\d+) ms\)$", stderr, re.M):
            steps.setdefault(step, []).append(int(ms))
    print("== preview of the good folder with the 340 MB master (all three reports)")
    print(f"end to end, with Wine's start: {spread(walls, 's')}")
    for step, values in steps.items():
        print(f"  {step}: {spread(values, 's', 0.001)}")
    print(f"largest resident size of any run: {rss:.0f} MB")
    for name in ["report.json", "report.html", "report.txt"]:
        print(f"  {name}: {(out / name).stat().st_size / 1e6:.1f} MB")
    return out / "report.html"


def bench_page(page, runs):
    browser = shutil.which("chromium-headless-shell") or shutil.which("chromium")
    if not browser:
        print("== the page in a browser: no headless Chromium here, not measured")
        return
    walls, sizes = [], []
    for _ in range(runs):
        command = ["/usr/bin/env", browser, "--no-sandbox", "--headless", "--disable-gpu", "--dump-dom",
                   page.resolve().as_uri() + "#race-0200FCB1"]
        start = time.monotonic()
        dom = subprocess.run(command, capture_output=True, text=True, errors="replace", timeout=600).stdout
        walls.append(time.monotonic() - start)
        sizes.append(len(dom))
    print(f"== the page opened in {Path(browser).name} at #race-0200FCB1 (--dump-dom, the script run)")
    print(f"load: {spread(walls, 's')}; DOM {sizes[-1] / 1e6:.1f} MB")


def bench_watch(data, games, wine, skyrimsim, rounds):
    folder = data / "preview-watch"
    shutil.rmtree(folder, ignore_errors=True)
    shutil.copytree(games / "good", folder, symlinks=True)
    mesh = folder / "Data/meshes/small/m/armor/cuirass_0.nif"
    command = [wine, skyrimsim, "rmf_preview.dll", folder.name, "--plugins", f"{folder.name}/plugins.txt", "--ini",
               f"{folder.name}/custom.ini", "--watch", "--json", "preview-watch.json", "--html", "preview-watch.html"]
    process = subprocess.Popen(command, cwd=data, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                               errors="replace")
    written = {}
    ready = threading.Event()

    def read():
        for line in process.stderr:
            if "Ctrl-C stops" in line:
                ready.set()
            found = re.match(r"watch: round (\d+) written", line)
            if found:
                written[int(found.group(1))] = time.monotonic()
    threading.Thread(target=read, daemon=True).start()
    ready.wait(120)
    times = []
    for number in range(2, rounds + 2):
        time.sleep(0.5)
        changed = time.monotonic()
        with open(mesh, "a") as file:
            file.write("x")
        while number not in written and time.monotonic() - changed < 60:
            time.sleep(0.01)
        if number in written:
            times.append(written[number] - changed)
    process.send_signal(signal.SIGINT)
    process.wait(60)
    print("== --watch on the tests' good folder: one loose mesh changed, to the round's JSON and page written")
    print(f"round: {spread(times, 'ms', 1000, 0)}" if times else "no round was written")


def main():
    data, games, wine, skyrimsim, runs = Path(sys.argv[1]), Path(sys.argv[2]), sys.argv[3], sys.argv[4], int(sys.argv[5])
    page = bench_large(data, games, wine, skyrimsim, runs)
    bench_page(page, runs)
    bench_watch(data, games, wine, skyrimsim, 10)


if __name__ == "__main__":
    main()
