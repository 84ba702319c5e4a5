#!/usr/bin/python3
"""The real quillhub, killed with SIGKILL at random moments while the pen streams frames, keeps them.

A private system bus with the bluetoothd stand-in plays the pen; quillhub runs on the offscreen
platform with its real Qt Bluetooth backend, finds and connects the pen by itself, and the pen
streams numbered frames back to back. At a random moment (seeded) the program is killed with
SIGKILL, the pen's link drops as it would, and the program starts again. After every kill, the
text its journal holds (read from the files by a reader of this test, pen_stream.journal_text)
must be the text of the kill before, followed by the frames of this run in the order they were
sent, each once, up to some frame: every frame whose end marker the program logged at least one
second before the kill is among them, and nothing else is. Each start's restore line must name
as many characters as that text has.

About a quarter of the kills fall in the first three seconds after a start, before the pen is
connected: while the program restores and folds the journal into a snapshot.

Usage: crash_restore.py --quillhub <bin/quillhub> --app <bin/libApp.so> --artefacts <folder>
       [--lsan-suppressions <tests/lsan.supp>] [--kills N] [--seed S] [--timeout <seconds>]
The environment variables QUILLHUB_CRASH_KILLS and QUILLHUB_CRASH_SEED override --kills and --seed.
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

OFFSCREEN = {"QT_QPA_PLATFORM": "offscreen", "TZ": "UTC"}
SETTLED = 1.0  # a frame logged this long before the kill must be kept


class Crashes:
    def __init__(self, world, clock, kills, rng):
        self.world = world
        self.clock = clock
        self.kills = kills
        self.rng = rng
        self.frames = pen_stream.Frames(rng)
        self.journal = os.path.join(world.app_folder, "journal")
        self.bus = None
        self.stats = {"early": 0, "streaming": 0, "frames_sent": 0, "frames_kept": 0, "frames_lost_young": 0,
                      "restore_lines_checked": 0}

    def stand_in(self, method, *arguments):
        import dbus
        if self.bus is None:
            self.bus = dbus.bus.BusConnection(self.world.system_bus)
        proxy = self.bus.get_object(e2e.STAND_IN_NAME, e2e.STAND_IN_PATH)
        return proxy.get_dbus_method(method, e2e.STAND_IN_IFACE)(*arguments, timeout=5)

    def subscribed(self):
        return ("StartNotify " + e2e.PEN) in [str(e) for e in self.stand_in("Events")]

    def one_run(self, number):
        """Starts the program, streams until the kill moment, kills it. Gives (frames sent, kill time)."""
        w = self.world
        self.stand_in("ClearEvents")
        started_at = time.time()
        w.start_quillhub(install=number == 0, name="quillhub-%02d" % number, extra_env=OFFSCREEN)
        start = time.monotonic()
        early = self.rng.random() < 0.25
        kill_at = start + self.rng.uniform(0.0, 3.0) if early else None
        sent = []
        last_poll = 0.0
        while True:
            now = time.monotonic()
            if kill_at is not None and now >= kill_at:
                break
            w.quillhub_alive()
            if kill_at is None:
                if now - last_poll >= 0.05:
                    last_poll = now
                    if self.subscribed():
                        kill_at = now + self.rng.uniform(0.2, 3.0)
                        continue
                if now - start > 40:
                    raise e2e.StepFailed("run %d: the pen was not subscribed within 40 s of the start" % number)
                time.sleep(0.02)
                continue
            frame = self.frames.next()
            if int(self.stand_in("SendFrame", e2e.PEN, frame)) > 0:
                sent.append(frame)
        killed_at = time.time()
        os.kill(w.quillhub.pid, signal.SIGKILL)
        w.quillhub.wait(timeout=10)
        self.stats["early" if early else "streaming"] += 1
        # The link ends with the program, as the pen's does when its central goes.
        self.stand_in("DropConnection", e2e.PEN)
        return sent, started_at, killed_at

    def run(self):
        w = self.world
        w.start_session_bus()
        w.start_system_bus()
        w.start_stand_in()
        self.stand_in("AddPen", e2e.PEN)
        kept = ""  # the text on disk after the last kill
        for number in range(self.kills):
            sent, started_at, killed_at = self.one_run(number)
            self.stats["frames_sent"] += len(sent)
            text, facts = pen_stream.journal_text(self.journal)
            if facts["snapshot_damaged"]:
                raise e2e.StepFailed("kill %d: the snapshot is damaged (%r)" % (number, facts))
            if not text.startswith(kept):
                raise e2e.StepFailed("kill %d: the text on disk no longer begins with the text of the kill before:"
                                     "\n  before: ...%r\n  now:    ...%r" % (number, kept[-200:], text[-200:]))
            added = text[len(kept):]
            count = 0
            expected = ""
            while count < len(sent) and len(expected) < len(added):
                expected += pen_stream.spaced(sent[count])
                count += 1
            if added != expected:
                raise e2e.StepFailed("kill %d: after the text of the kill before, the disk holds %r, which is not the "
                                     "first frames sent in this run, in order, once (sent: %r)"
                                     % (number, added[:300], [s[:8] for s in sent]))
            day = pen_stream.utc_midnight(started_at)
            lines = [(t, m) for t, m in pen_stream.log_lines(w.app_folder, day) if t >= started_at - 0.5]
            ends = pen_stream.frame_ends(lines)
            numbers = [int(s[1:7]) for s in sent]
            settled = [n for n in numbers if n in ends and ends[n] <= killed_at - SETTLED]
            if settled and settled[-1] not in numbers[:count]:
                missing = [n for n in settled if n not in numbers[:count]]
                raise e2e.StepFailed("kill %d: frames logged at least %.0f s before the kill are not on disk: %r "
                                     "(the last one logged %.2f s before the kill; journal %r)"
                                     % (number, SETTLED, missing[:10], killed_at - ends[missing[-1]], facts))
            restores = [pen_stream.RESTORED.match(m) for _, m in lines]
            restores = [r for r in restores if r]
            if restores:
                if int(restores[0].group(1)) != pen_stream.utf16_length(kept):
                    raise e2e.StepFailed("run %d restored %s characters, the files held %d"
                                         % (number, restores[0].group(1), pen_stream.utf16_length(kept)))
                self.stats["restore_lines_checked"] += 1
            self.stats["frames_kept"] += count
            self.stats["frames_lost_young"] += len([n for n in numbers[count:] if n in ends])
            e2e.log("kill %2d (%s): %3d frames sent, %3d on disk, %d settled; text %d characters"
                    % (number, "start-up" if not sent else "streaming", len(sent), count, len(settled),
                       len(text)), self.clock)
            kept = text
        self.stats["text_characters"] = len(kept)
        damaged = [n for n in os.listdir(self.journal) if ".damaged-" in n]
        self.stats["damaged_files_kept_aside"] = len(damaged)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    e2e.add_world_arguments(parser)
    parser.add_argument("--kills", type=int, default=int(os.environ.get("QUILLHUB_CRASH_KILLS", "50")))
    parser.add_argument("--seed", type=int, default=int(os.environ.get("QUILLHUB_CRASH_SEED", "13")))
    parser.add_argument("--timeout", type=float, default=420)
    args = parser.parse_args()

    e2e.stop_on_term()
    clock = e2e.Clock(args.timeout)
    world = e2e.World(args, clock)
    crashes = Crashes(world, clock, args.kills, random.Random(args.seed))
    e2e.log("seed %d, %d kills" % (args.seed, args.kills))
    failure = e2e.failure_of(crashes.run)
    signal.signal(signal.SIGTERM, signal.SIG_IGN)
    if world.quillhub is not None and world.quillhub.poll() is None:
        os.kill(world.quillhub.pid, signal.SIGKILL)
        world.quillhub.wait(timeout=10)
    world.stop_all()
    world.keep_logs()
    if failure:
        print("FAILED (seed %d): %s" % (args.seed, failure), flush=True)
        print("artefacts: " + world.artefacts)
        return 1
    print("PASSED in %.1f s: %r" % (clock.elapsed(), crashes.stats), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
