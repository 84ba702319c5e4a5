#!/usr/bin/env python3
"""Start-up and resident memory of quillhub against a window of Qt Widgets alone, side by side.

    bench/startup.py <build>/bin [runs] [--journal-mb N]

Runs startup_baseline (links Qt Widgets only, an empty main window of quillhub's size), the same with
quillhub's menu bar (startup_baseline --menu: the cost of drawing any text at all, fontconfig and the font
database included) and startup_probe (the quillhub window as the program starts it) alternately, each in a
fresh process, offscreen, and gives for each the median and the spread (lowest-highest) of:
  first frame   from starting the process to the end of its first complete frame: every widget of the
                window painted (quillhub's launch page with its picture) and flushed
  home page     (quillhub) to the end of the home page's first frame; the launch picture shows for 3 s first
  resident      VmRSS once the process has settled (under 2% of a core for 500 ms) after its last frame
                (quillhub: with the home page up), and its anonymous / file-backed parts
The machine's load average is printed before and after: the times are wall clock.

With --journal-mb, quillhub also starts with N MB of text to restore from its journal ("quillhub+journal"),
written afresh before each of its runs as edits of 200 characters (the whole text replayed, then folded
into a snapshot); the plain quillhub runs start with an empty journal folder.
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


def run(command, env, journal=None):
    if journal is not None:
        journal_files(*journal)
    program = command[0]
    start = time.monotonic_ns()
    done = subprocess.run(command, env=env, capture_output=True, text=True, timeout=120)
    values = {}
    for line in done.stdout.splitlines():
        words = line.split()
        if len(words) == 2 and (words[0].endswith("_ns") or words[0].endswith("_kib")):
            values[words[0]] = int(words[1])
    for line in done.stderr.splitlines():
        if line.startswith("unpainted "):
            print("  note: %s: %s" % (os.path.basename(program), line), file=sys.stderr)
    if "frame_ns" not in values or "rss_kib" not in values:
        raise RuntimeError("%s gave no figures:\n%s\n%s" % (program, done.stdout[-2000:], done.stderr[-2000:]))
    result = {"frame": (values["frame_ns"] - start) / 1e6, "rss": values["rss_kib"] / 1024,
              "anon": values["rss_anon_kib"] / 1024, "file": values["rss_file_kib"] / 1024}
    if "page_frame_ns" in values:
        result["page"] = (values["page_frame_ns"] - start) / 1e6
    return result


def spread(samples, key):
    values = [s[key] for s in samples]
    return statistics.median(values), min(values), max(values)


def main():
    args = sys.argv[1:]
    megabytes = 0
    if "--journal-mb" in args:
        at = args.index("--journal-mb")
        megabytes = float(args[at + 1])
        del args[at:at + 2]
    folder = args[0]
    runs = int(args[1]) if len(args) > 1 else 10
    programs = {"Qt Widgets only": [os.path.join(folder, "startup_baseline")],
                "with menu bar": [os.path.join(folder, "startup_baseline"), "--menu"],
                "quillhub": [os.path.join(folder, "startup_probe")]}
    home = tempfile.mkdtemp()
    env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=home,
               QT_QPA_PLATFORM=os.environ.get("QT_QPA_PLATFORM", "offscreen"))
    journal = os.path.join(home, "Documents", "ORBIwand", "journal")
    modes = [("Qt Widgets only", None), ("with menu bar", None), ("quillhub", (journal, 0))]
    if megabytes:
        modes.append(("quillhub+journal", (journal, megabytes)))
    print("load average before: %.2f %.2f %.2f" % os.getloadavg())
    results = {name: [] for name, _ in modes}
    for name, files in modes:  # warms the page cache
        run(programs[name.split("+")[0]], env, files)
    for _ in range(runs):
        for name, files in modes:
            results[name].append(run(programs[name.split("+")[0]], env, files))
    print("load average after:  %.2f %.2f %.2f" % os.getloadavg())
    print("%d runs each, alternating; median (lowest-highest)" % runs)
    for name, samples in results.items():
        line = "%-17s first frame %6.1f ms (%.1f-%.1f)" % ((name,) + spread(samples, "frame"))
        if "page" in samples[0]:
            line += "   home page %6.1f ms (%.1f-%.1f)" % spread(samples, "page")
        line += "   resident %5.1f MiB (%.1f-%.1f), anonymous %.1f, file-backed %.1f" % (
            spread(samples, "rss") + (spread(samples, "anon")[0], spread(samples, "file")[0]))
        print(line)
    base, menu, quill = results["Qt Widgets only"], results["with menu bar"], results["quillhub"]
    print("ratio             first frame %.2fx   resident (home page up) %.2fx" % (
        spread(quill, "frame")[0] / spread(base, "frame")[0], spread(quill, "rss")[0] / spread(base, "rss")[0]))
    print("menu bar alone    first frame %.2fx   resident %.2fx of Qt Widgets only; quillhub %.2fx / %.2fx of it" % (
        spread(menu, "frame")[0] / spread(base, "frame")[0], spread(menu, "rss")[0] / spread(base, "rss")[0],
        spread(quill, "frame")[0] / spread(menu, "frame")[0], spread(quill, "rss")[0] / spread(menu, "rss")[0]))
    if megabytes:
        journaled = results["quillhub+journal"]
        print("journal           first frame %.2fx of quillhub with an empty journal, %.2fx of Qt Widgets only" % (
            spread(journaled, "frame")[0] / spread(quill, "frame")[0],
            spread(journaled, "frame")[0] / spread(base, "frame")[0]))


if __name__ == "__main__":
    main()
