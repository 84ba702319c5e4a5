#!/usr/bin/env python3
"""Start-to-first-painted-frame and resident memory of quillhub against an empty
Qt Widgets window, measured side by side (alternating runs) in one go.

    bench/startup.py build/release/bin/startup_probe [runs]
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time


def run(probe, mode, env):
    start = time.monotonic_ns()
    out = subprocess.run([probe, mode], env=env, capture_output=True, text=True, timeout=60).stdout
    values = dict(line.split()[:2] for line in out.splitlines() if line.startswith(("first_paint_ns", "rss_kib")))
    return (int(values["first_paint_ns"]) - start) / 1e6, int(values["rss_kib"])


def main():
    probe = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    home = tempfile.mkdtemp()
    env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=home, QT_QPA_PLATFORM=os.environ.get("QT_QPA_PLATFORM", "offscreen"))
    results = {"quillhub": [], "empty": []}
    run(probe, "empty", env)  # warm the page cache for both
    run(probe, "quillhub", env)
    for _ in range(runs):
        for mode in ("empty", "quillhub"):
            results[mode].append(run(probe, mode, env))
    for mode, samples in results.items():
        ms = statistics.median(s[0] for s in samples)
        rss = statistics.median(s[1] for s in samples)
        print(f"{mode:9s} first paint {ms:7.1f} ms   resident {rss / 1024:6.1f} MiB   ({runs} runs, median)")
    q, e = results["quillhub"], results["empty"]
    print(f"ratio     first paint {statistics.median(s[0] for s in q) / statistics.median(s[0] for s in e):.2f}x"
          f"   resident {statistics.median(s[1] for s in q) / statistics.median(s[1] for s in e):.2f}x")


if __name__ == "__main__":
    main()
