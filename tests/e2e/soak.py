#!/usr/bin/python3
"""The real quillhub under a steady stream of frames for minutes: nothing lost, doubled or leaked.

The pen (the bluetoothd stand-in) sends numbered frames back to back, as fast as the link takes
them, while the link drops now and then (the program reconnects by itself) and a txt export is
asked for through the window every few seconds, with the mouse, as a person would. The run
checks, while it goes and at its end:
- the text area holds exactly the frames the pen sent while the program was listening, in order,
  each once, and so does the journal on disk;
- every export is a whole file holding the text of some moment: the first frames sent, in order;
- resident memory after the first minute grows no faster than the text itself needs (runs of five
  minutes or more; a shorter run prints the slope without judging it), and the log and the
  journal grow in proportion to the text.
A summary with the figures is printed at the end and written to soak.txt in the artefact folder.

Usage: soak.py --quillhub <bin/quillhub> --app <bin/libApp.so> --artefacts <folder>
       [--lsan-suppressions <tests/lsan.supp>] [--seconds N] [--seed S]
The environment variable QUILLHUB_SOAK_SECONDS overrides --seconds (default 45, at most 600);
the long run is QUILLHUB_SOAK_SECONDS=600 (ctest -R e2e_soak, or this script by hand).
"""

import argparse
import os
import random
import signal
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, HERE)
import home_with_pen as e2e  # noqa: E402
import pen_stream  # noqa: E402

WARM_UP = 60.0  # memory counts from here on (a fifth of a shorter run)
DROP_EVERY = (5.0, 12.0)  # seconds between the link's drops
EXPORT_EVERY = (6.0, 10.0)  # seconds between exports
# What memory may grow per UTF-16 unit of new text: the controller's string, the text document's
# blocks and layout, and the accessibility cache's copy. A leak per frame or per export is far more.
BYTES_PER_UNIT = 48


class Soak:
    def __init__(self, world, clock, seconds, rng):
        self.world = world
        self.clock = clock
        self.seconds = seconds
        self.rng = rng
        self.frames = pen_stream.Frames(rng)
        self.sent = []
        self.units = 0  # UTF-16 units of the frames sent
        self.bus = None
        self.pyatspi = None
        self.app = None
        self.text_area = None
        self.figures = {}
        self.growth = []  # (text units sent, log bytes, journal bytes), each where the window had caught up

    def stand_in(self, method, *arguments):
        import dbus
        if self.bus is None:
            self.bus = dbus.bus.BusConnection(self.world.system_bus)
        proxy = self.bus.get_object(e2e.STAND_IN_NAME, e2e.STAND_IN_PATH)
        return proxy.get_dbus_method(method, e2e.STAND_IN_IFACE)(*arguments, timeout=10)

    def find(self, roles, name):
        return e2e.find(self.pyatspi, self.app, roles, name)

    def expected(self, count=None):
        return "".join(pen_stream.spaced(f) for f in self.sent[:count])

    def start(self):
        w = self.world
        w.start_xvfb()
        w.start_session_bus()
        w.start_accessibility()
        w.start_system_bus()
        w.start_stand_in()
        pyatspi = self.pyatspi = w.join_desktop()
        w.start_quillhub(extra_env={"TZ": "UTC"})
        self.app = w.wait("quillhub on the accessibility bus", 30, lambda: e2e.accessible_app(pyatspi, "quillhub"))
        self.text_area = w.wait("the home page (text area 'Scanned text')", 30,
                                lambda: self.find("text", "Scanned text"))
        self.stand_in("AddPen", e2e.PEN)
        self.wait_subscribed()

    def wait_subscribed(self):
        self.world.wait("notifications switched on at the pen", 30,
                        lambda: ("StartNotify " + e2e.PEN) in [str(e) for e in self.stand_in("Events")])
        self.stand_in("ClearEvents")

    def catch_up(self):
        """Waits until the window holds every frame sent so far. The stand-in sends frames faster than
        a sanitizer build on an idle machine takes them in, so the window may still be working through
        a backlog of notifications; it answers the accessibility bus (a person's click) and the pen's
        reconnection once it has caught up."""
        expected = len(self.expected())
        self.world.wait("the window to take in the frames sent so far", 120,
                        lambda: len(e2e.text_of(self.text_area)) >= expected, interval=0.5)
        self.record_growth()

    def record_growth(self):
        """The log's and the journal's size against the text sent, taken where the window holds all of
        it (while it is behind, the files lag the text sent and the ratio means nothing)."""
        w = self.world
        journal = os.path.join(w.app_folder, "journal")
        log_bytes = sum(os.path.getsize(os.path.join(w.app_folder, n)) for n in os.listdir(w.app_folder)
                        if n.startswith("logger_"))
        journal_bytes = sum(os.path.getsize(os.path.join(journal, n)) for n in os.listdir(journal)
                            if n.startswith("text.")) if os.path.isdir(journal) else 0
        self.growth.append((self.units, log_bytes, journal_bytes))

    def export(self):
        """Asks for a txt export through the window; gives the new file's text."""
        w = self.world
        before = set(os.listdir(w.app_folder))
        self.catch_up()
        item = w.wait("the export item 'txt'", 10, lambda: self.find(("push button", "toggle button", "check box"),
                                                                    "txt"))
        box = item.queryComponent().getExtents(self.pyatspi.DESKTOP_COORDS)
        e2e.x11.click(w.display, box.x + box.width // 2, box.y + box.height // 2)

        def new_export():
            names = sorted(n for n in set(os.listdir(w.app_folder)) - before
                           if n.endswith(".txt") and not n.startswith("logger_"))
            return names[0] if names else None

        name = w.wait("a new .txt export", 20, new_export)
        # The file appears whole (renamed into place) or not at all: read it as soon as it is there.
        with open(os.path.join(w.app_folder, name), encoding="utf-8") as f:
            return name, f.read()

    def check_export(self, name, text):
        count = 0
        expected = ""
        while count < len(self.sent) and len(expected) < len(text):
            expected += pen_stream.spaced(self.sent[count])
            count += 1
        if text != expected:
            raise e2e.StepFailed("the export %s (%d characters) is not the text of any moment: it ends %r"
                                 % (name, len(text), text[-120:]))
        return count

    def run(self):
        w = self.world
        self.start()
        begin = time.monotonic()
        end = begin + self.seconds
        warm_up = min(WARM_UP, self.seconds / 5)
        next_drop = begin + self.rng.uniform(*DROP_EVERY)
        next_export = begin + self.rng.uniform(*EXPORT_EVERY)
        next_sample = begin
        journal = os.path.join(w.app_folder, "journal")
        memory = []  # (seconds, RSS KiB, text units sent)
        drops = exports = 0
        sending_time = 0.0
        while time.monotonic() < end:
            now = time.monotonic()
            w.quillhub_alive()
            if now >= next_sample:
                next_sample = now + 1.0
                memory.append((now - begin, pen_stream.rss_kib(w.quillhub.pid), self.units))
            if now >= next_drop:
                next_drop = now + self.rng.uniform(*DROP_EVERY)
                self.catch_up()
                self.stand_in("DropConnection", e2e.PEN)
                drops += 1
                self.wait_subscribed()
                continue
            if now >= next_export:
                next_export = now + self.rng.uniform(*EXPORT_EVERY)
                name, text = self.export()
                self.check_export(name, text)
                exports += 1
                continue
            frame = self.frames.next()
            t = time.monotonic()
            if int(self.stand_in("SendFrame", e2e.PEN, frame)) > 0:
                self.sent.append(frame)
                self.units += pen_stream.utf16_length(pen_stream.spaced(frame))
            sending_time += time.monotonic() - t
        elapsed = time.monotonic() - begin

        # The end: every frame sent is in the text area and, a second later, in the journal.
        expected = self.expected()
        try:
            w.wait("the text area to hold every frame sent", 60,
                   lambda: len(e2e.text_of(self.text_area)) >= len(expected), interval=0.5)
        except e2e.StepFailed:
            pass
        shown = e2e.text_of(self.text_area)
        if shown != expected:
            have = pen_stream.frame_numbers(shown)
            want = pen_stream.frame_numbers(expected)
            raise e2e.StepFailed("the text area (%d characters, %d frames) is not the %d frames sent in order, each "
                                 "once: first difference at frame %r"
                                 % (len(shown), len(have), len(want),
                                    next((i for i, (a, b) in enumerate(zip(have, want)) if a != b),
                                         min(len(have), len(want)))))
        time.sleep(1.2)
        self.record_growth()
        growth = self.growth
        on_disk, facts = pen_stream.journal_text(journal)
        if on_disk != expected:
            raise e2e.StepFailed("the journal holds %d characters (%r), the text area %d"
                                 % (len(on_disk), facts, len(expected)))
        exports += 1
        self.check_export(*self.export())

        after = [(t, kib) for t, kib, _ in memory if t >= warm_up and kib]
        units_after = [(t, u) for t, _, u in memory if t >= warm_up]
        rss_slope = pen_stream.slope(after) * 60  # KiB per minute
        text_slope = pen_stream.slope(units_after) * 60  # units per minute
        allowed = text_slope * BYTES_PER_UNIT / 1024 + 256  # KiB per minute
        units_total = memory[-1][2] if memory else 0
        log_per_unit = growth[-1][1] / max(1, growth[-1][0])
        half = growth[len(growth) // 2]
        log_per_unit_half = half[1] / max(1, half[0])
        journal_per_unit = growth[-1][2] / max(1, growth[-1][0])
        self.figures = {
            "seconds": round(elapsed, 1),
            "frames": len(self.sent),
            "frames_per_second": round(len(self.sent) / max(sending_time, 1e-9), 1),
            "text_units": units_total,
            "drops": drops,
            "exports": exports,
            "rss_first_kib": memory[0][1] if memory else None,
            "rss_at_warm_up_kib": after[0][1] if after else None,
            "rss_last_kib": memory[-1][1] if memory else None,
            "rss_slope_kib_per_min": round(rss_slope, 1),
            "text_slope_units_per_min": round(text_slope, 1),
            "rss_slope_allowed_kib_per_min": round(allowed, 1),
            "log_bytes_per_unit_half_way": round(log_per_unit_half, 2),
            "log_bytes_per_unit_end": round(log_per_unit, 2),
            "journal_bytes_per_unit_end": round(journal_per_unit, 2),
        }
        # Only a long run has a warm-up worth the name: a short one reports the slope and checks the rest.
        if self.seconds >= 300 and rss_slope > allowed:
            raise e2e.StepFailed("resident memory grows %.0f KiB a minute after the warm-up, more than the text needs "
                                 "(%.0f KiB a minute): %r" % (rss_slope, allowed, self.figures))
        # The log and the journal grow with the text: bytes per unit of text the same late as half way.
        if half[0] > 0 and not (0.5 < log_per_unit / max(log_per_unit_half, 1e-9) < 2):
            raise e2e.StepFailed("the log does not grow in proportion to the text: %r" % self.figures)
        if journal_per_unit > 2 * 2 + (1 << 21) / max(1, units_total):
            raise e2e.StepFailed("the journal holds more than its snapshot and slack: %r" % self.figures)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    e2e.add_world_arguments(parser)
    parser.add_argument("--seconds", type=float, default=float(os.environ.get("QUILLHUB_SOAK_SECONDS", "45")))
    parser.add_argument("--seed", type=int, default=7)
    args = parser.parse_args()
    args.seconds = min(args.seconds, 600)

    e2e.stop_on_term()
    # AddressSanitizer keeps freed memory aside (256 MB by default) before reusing it: in a sanitizer
    # build that quarantine filling up would read as growth. A small one keeps the use-after-free checks.
    os.environ["ASAN_OPTIONS"] = ":".join(o for o in (os.environ.get("ASAN_OPTIONS", ""), "quarantine_size_mb=8") if o)
    clock = e2e.Clock(args.seconds + 150)
    world = e2e.World(args, clock)
    soak = Soak(world, clock, args.seconds, random.Random(args.seed))
    failure = e2e.failure_of(soak.run)
    signal.signal(signal.SIGTERM, signal.SIG_IGN)
    try:
        code = world.stop_quillhub()
        if not failure and code != 0:
            failure = "quillhub exited with code %r when its window was closed" % code
    finally:
        world.stop_all()
        world.keep_logs()
    with open(os.path.join(world.artefacts, "soak.txt"), "w") as f:
        f.write("%r\n%s\n" % (soak.figures, failure or "passed"))
    if failure:
        print("FAILED: %s" % failure, flush=True)
        print("artefacts: " + world.artefacts)
        return 1
    print("PASSED: %r" % soak.figures, flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
