#!/usr/bin/env python3
"""Start-to-first-painted-frame and resident memory of quillhub against an empty
Qt Widgets window, measured side by side (alternating runs) in one go.

    bench/startup.py build/release/bin/startup_probe [runs] [--journal-mb N]

With --journal-mb, quillhub also starts with N MB of text to restore from its
journal ("quillhub+journal"), written afresh before each of its runs as edits
of 200 characters (the whole text replayed, then folded into a snapshot); the
plain quillhub runs start with an empty journal folder.
"""
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time
import zlib


def journal_files(folder, megabytes):
    """The journal of a text of `megabytes` MB made of 200-character pen frames, in the program's format."""
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    if not megabytes:
        return
    frame = "The quick brown fox jumps over the dog. " * 5
    header = b"QHJRNL2\n" + struct.pack("<Q", 0)
    out = [header + struct.pack("<I", zlib.crc32(header[8:]))]
    length = 0
    while length < megabytes * 1000 * 1000:
        payload = struct.pack("<QQ", length, 0) + frame.encode("utf-16-le")
        out.append(struct.pack("<I", len(payload)) + payload + struct.pack("<I", zlib.crc32(payload)))
        length += len(frame)
    with open(os.path.join(folder, "text.journal"), "wb") as f:
        f.write(b"".join(out))


def run(probe, mode, env, journal=None):
    if journal is not None:
        journal_files(*journal)
    start = time.monotonic_ns()
    out = subprocess.run([probe, "empty" if mode == "empty" else "quillhub"], env=env, capture_output=True,
                         text=True, timeout=60).stdout
    values = dict(line.split()[:2] for line in out.splitlines() if line.startswith(("first_paint_ns", "rss_kib")))
    return (int(values["first_paint_ns"]) - start) / 1e6, int(values["rss_kib"])


def main():
    args = sys.argv[1:]
    megabytes = 0
    if "--journal-mb" in args:
        at = args.index("--journal-mb")
        megabytes = float(args[at + 1])
        del args[at:at + 2]
    probe = args[0]
    runs = int(args[1]) if len(args) > 1 else 10
    home = tempfile.mkdtemp()
    env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=home, QT_QPA_PLATFORM=os.environ.get("QT_QPA_PLATFORM", "offscreen"))
    folder = os.path.join(home, "Documents", "ORBIwand", "journal")
    journals = {"empty": None, "quillhub": (folder, 0), "quillhub+journal": (folder, megabytes)}
    modes = ("empty", "quillhub", "quillhub+journal") if megabytes else ("empty", "quillhub")
    results = {mode: [] for mode in modes}
    for mode in modes:  # warm the page cache for each
        run(probe, mode, env, journals[mode])
    for _ in range(runs):
        for mode in modes:
            results[mode].append(run(probe, mode, env, journals[mode]))
    for mode, samples in results.items():
        ms = statistics.median(s[0] for s in samples)
        rss = statistics.median(s[1] for s in samples)
        print(f"{mode:16s} first paint {ms:7.1f} ms   resident {rss / 1024:6.1f} MiB   ({runs} runs, median)")
    q, e = results["quillhub"], results["empty"]
    print(f"ratio     first paint {statistics.median(s[0] for s in q) / statistics.median(s[0] for s in e):.2f}x"
          f"   resident {statistics.median(s[1] for s in q) / statistics.median(s[1] for s in e):.2f}x")
    if megabytes:
        j = results["quillhub+journal"]
        print(f"journal   first paint {statistics.median(s[0] for s in j) / statistics.median(s[0] for s in q):.2f}x"
              f" of quillhub with an empty journal, {statistics.median(s[0] for s in j) / statistics.median(s[0] for s in e):.2f}x"
              f" of the empty window")


if __name__ == "__main__":
    main()
