#!/usr/bin/env python3
"""Start-up of the real quillhub with a journal to restore against an empty one.

    bench/restore_startup.py <bin/quillhub> [runs] [--journal-mb N]

Alternating runs in one fresh HOME on the offscreen platform; each run is timed from the
process's start to two lines of its standard output (every log line is written there at
once): "restore text:" (the journal read, replayed and handed to the text area) and the home
page's first "update text:" (the home page built around the restored text, after the launch
picture's fixed 3 s). The journal is written afresh before each run (bench/startup.py's
journal_files): N MB of 200-character frames as edits, or nothing.
"""
import os
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from startup import journal_files  # noqa: E402

MARKS = ("restore text:", "update text:")


def run(quillhub, env, folder, megabytes):
    journal_files(folder, megabytes)
    start = time.monotonic()
    process = subprocess.Popen([quillhub], env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    seen = {}
    buffer = b""
    deadline = start + 60
    try:
        while len(seen) < len(MARKS) and time.monotonic() < deadline:
            ready, _, _ = select.select([process.stdout], [], [], 1)
            if not ready:
                continue
            chunk = os.read(process.stdout.fileno(), 65536)
            if not chunk:
                break
            now = time.monotonic()
            buffer += chunk
            lines = buffer.split(b"\n")
            buffer = lines.pop()
            for line in lines:
                for mark in MARKS:
                    if mark not in seen and line.startswith(mark.encode()):
                        seen[mark] = (now - start) * 1000
    finally:
        process.send_signal(signal.SIGKILL)
        process.wait()
    if len(seen) < len(MARKS):
        raise SystemExit("quillhub did not log %r within 60 s" % [m for m in MARKS if m not in seen])
    return seen


def main():
    args = sys.argv[1:]
    megabytes = 1.0
    if "--journal-mb" in args:
        at = args.index("--journal-mb")
        megabytes = float(args[at + 1])
        del args[at:at + 2]
    quillhub = os.path.abspath(args[0])
    runs = int(args[1]) if len(args) > 1 else 5
    home = tempfile.mkdtemp()
    install = os.path.join(home, "install")
    os.makedirs(install)
    # The program keeps its settings beside itself: a copy per measurement leaves the build alone.
    for name in os.listdir(os.path.dirname(quillhub)):
        if name == "quillhub" or name == "libApp.so":
            shutil.copy2(os.path.join(os.path.dirname(quillhub), name), install)
    env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=home, QT_QPA_PLATFORM="offscreen", LANG="C.UTF-8",
               ASAN_OPTIONS="detect_leaks=0:intercept_strstr=0")
    env.pop("DBUS_SYSTEM_BUS_ADDRESS", None)
    folder = os.path.join(home, "Documents", "ORBIwand", "journal")
    results = {0: [], megabytes: []}
    for mb in results:  # warm the page cache
        run(os.path.join(install, "quillhub"), env, folder, mb)
    for _ in range(runs):
        for mb in results:
            results[mb].append(run(os.path.join(install, "quillhub"), env, folder, mb))
    for mark in MARKS:
        empty = statistics.median(r[mark] for r in results[0])
        full = statistics.median(r[mark] for r in results[megabytes])
        print(f"{mark:15s} empty journal {empty:8.1f} ms   {megabytes:g} MB journal {full:8.1f} ms   "
              f"ratio {full / empty:.2f}x   ({runs} runs each, median)")
    shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    main()
