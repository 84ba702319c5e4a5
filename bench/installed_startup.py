#!/usr/bin/env python3
"""Start-up of the installed quillhub against the same build run from its build tree: the time
from starting the program until App's root is up (its first log line on standard output,
"locale resolution callback:"), offscreen, in a fresh HOME, alternating runs, median.

    bench/installed_startup.py <build folder> [runs]

The build is installed into a temporary prefix first (cmake --install).
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

MARK = b"locale resolution callback:"


def started(program, home):
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"), XDG_RUNTIME_DIR=home,
               QT_QPA_PLATFORM="offscreen", ASAN_OPTIONS="detect_leaks=0")
    begin = time.monotonic_ns()
    process = subprocess.Popen([program], env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    seen = b""
    try:
        while MARK not in seen:
            chunk = process.stdout.readline()
            if not chunk:
                raise RuntimeError("%s ended before App was up" % program)
            seen += chunk
        return (time.monotonic_ns() - begin) / 1e6
    finally:
        process.kill()
        process.wait()


def main():
    build = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    work = tempfile.mkdtemp(prefix="quillhub-startup.")
    try:
        prefix = os.path.join(work, "prefix")
        subprocess.run(["cmake", "--install", build, "--prefix", prefix], check=True, capture_output=True)
        programs = {"build tree": os.path.join(build, "bin", "quillhub"),
                    "installed": os.path.join(prefix, "bin", "quillhub")}
        samples = {name: [] for name in programs}
        for name, program in programs.items():  # warm the page cache for both
            started(program, tempfile.mkdtemp(dir=work))
        for _ in range(runs):
            for name, program in programs.items():
                samples[name].append(started(program, tempfile.mkdtemp(dir=work)))
        for name, values in samples.items():
            print("%-10s App up after %7.1f ms (median of %d; min %.1f, max %.1f)"
                  % (name, statistics.median(values), runs, min(values), max(values)))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
