#!/usr/bin/python3
"""The real quillhub window with a pen, checked as a person (or a screen reader) would.

Starts a private desktop (Xvfb, a session bus, the accessibility bus and its registry) and a
private system bus with the bluetoothd stand-in (tests/bluez/fake_bluetoothd.py), then the real
quillhub executable with its real Qt Bluetooth backend, and drives its window through AT-SPI:
launch picture, home page, the pen found and connected by the program's own scan, three scanned
lines (Latin, German umlauts, Japanese) in the text area, Copy to the clipboard, the txt
export with the file it writes and asks the desktop to open, and reading aloud with the real
synthesizer (speech-dispatcher and espeak-ng into a sound file): the read button's state and
the highlighted word following the reading. Then, in a window of 800 x 600: the settings and
about pages with the privacy policy handed to the desktop, the interface switched to German, the
scan language found by typing "Français" and sent to the pen, a new start that opens in German
at once, and the pages in Japanese, with a screenshot of each.

The program runs with DejaVu Sans as the only system font, as on a machine with no other; the
home page with Latin, German and Japanese text and the home page in Japanese are kept as
screenshots (fonts-*.png, the text area also at twice the size) for a person to look at.

Everything the run leaves behind (screenshots, the program's output and log, the exported file,
the accessibility tree on failure) stays in the artefact folder given with --artefacts.

With --installed <build folder> it checks the installed program instead (InstalledRun): the build
installed into a prefix, started by its launcher's Exec line with the simulated pen, the sample
text in the text area, and a PDF export that reads back.

Usage: home_with_pen.py --quillhub <bin/quillhub> --app <bin/libApp.so> --artefacts <folder>
       [--lsan-suppressions <tests/lsan.supp>] [--timeout <seconds>]
       home_with_pen.py --installed <build folder> --artefacts <folder> [--timeout <seconds>]
"""

import argparse
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, HERE)
import x11  # noqa: E402

STAND_IN = os.path.join(os.path.dirname(HERE), "bluez", "fake_bluetoothd.py")
PEN = "C0:FF:EE:00:F7:01"
STAND_IN_NAME = "org.quillhub.BluezStandIn"
STAND_IN_PATH = "/org/quillhub/StandIn"
STAND_IN_IFACE = "org.quillhub.BluezStandIn1"

LINES = [
    "The quick brown fox jumps over the lazy dog.",
    "Grüße aus Köln: Äpfel, Öl und Übermut.",
    "日本語の文章を読み取ります。",
]

# The scan language on a first start is English (en-US), a spaced language: the receiver trims
# each frame's text and follows it with one space (BleFrames::spacedText), Japanese text included.
# Read aloud as they arrive with "Speak each new line" on: long enough to fill the sound file's buffer.
SPOKEN_LINES = [
    "Each line the pen sends is read aloud as soon as it arrives.",
    "The second line follows the first one in the same voice and speed.",
]

EXPECTED_AFTER = []
_text = ""
for _line in LINES:
    _text += _line.strip() + " "
    EXPECTED_AFTER.append(_text)
EXPECTED_TEXT = EXPECTED_AFTER[-1]

EXPORT_NAME = re.compile(r"^[0-9]{13}[0-9]{4}\.txt$")


class StepFailed(Exception):
    pass


class Clock:
    """One deadline for the whole run, so no wait can outlast the test's time limit."""

    def __init__(self, seconds):
        self.start = time.monotonic()
        self.end = self.start + seconds

    def elapsed(self):
        return time.monotonic() - self.start

    def remaining(self, wanted):
        left = self.end - time.monotonic()
        if left <= 0:
            raise StepFailed("the run's time limit is used up")
        return min(wanted, left)


def log(message, clock=None):
    stamp = "%6.2fs " % clock.elapsed() if clock else ""
    print(stamp + message, flush=True)


def set_death_signal():
    """Children end with the test even when it is killed (a time-out of ctest)."""
    import ctypes
    libc = ctypes.CDLL(None, use_errno=True)
    PR_SET_PDEATHSIG = 1
    libc.prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


def process_state(pid):
    """The state letter from /proc (Z for a zombie), or None once the process is gone."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0]
    except (OSError, IndexError):
        return None


class World:
    """The private desktop, the buses and the processes of one run, stopped by the ids recorded here."""

    def __init__(self, args, clock):
        self.args = args
        self.clock = clock
        self.artefacts = os.path.abspath(args.artefacts)
        if os.path.isdir(self.artefacts):
            shutil.rmtree(self.artefacts)
        os.makedirs(self.artefacts)
        # The folders the program sees live in the artefact folder so that its log and
        # exports stay for a look; sockets go to a short temporary path (108-byte limit).
        self.root = os.path.join(self.artefacts, "world")
        self.home = os.path.join(self.root, "home")
        self.documents = os.path.join(self.home, "Documents")
        self.app_folder = os.path.join(self.documents, "ORBIwand")
        self.install = os.path.join(self.root, "install")
        self.fake_bin = os.path.join(self.root, "fake-bin")
        self.opened_record = os.path.join(self.artefacts, "xdg-open-calls.txt")
        for folder in (self.documents, self.install, self.fake_bin, os.path.join(self.root, "config"),
                       os.path.join(self.root, "data"), os.path.join(self.root, "cache")):
            os.makedirs(folder)
        # Speech without a sound card: speech-dispatcher speaks through ALSA into a file of this run
        # (the toolchain notes' headless recipe), so the test can tell that speech was made.
        self.speech_out = os.path.join(self.root, "speech.raw")
        with open(os.path.join(self.home, ".asoundrc"), "w") as f:
            f.write('pcm.!default { type file slave.pcm "null" file "%s" format "raw" }\n' % self.speech_out)
        speechd_conf = os.path.join(self.root, "config", "speech-dispatcher")
        os.makedirs(speechd_conf)
        try:
            with open("/etc/speech-dispatcher/speechd.conf", encoding="utf-8") as f:
                conf = f.read()
        except OSError:
            conf = ""
        with open(os.path.join(speechd_conf, "speechd.conf"), "w", encoding="utf-8") as f:
            f.write(re.sub(r'(?m)^\s*#?\s*AudioOutputMethod.*$', "", conf) + '\nAudioOutputMethod "alsa"\n')
        # The documents folder the program finds through QStandardPaths, named outright.
        with open(os.path.join(self.root, "config", "user-dirs.dirs"), "w") as f:
            f.write('XDG_DOCUMENTS_DIR="%s"\n' % self.documents)
        self.runtime = tempfile.mkdtemp(prefix="quillhub-e2e.")
        os.chmod(self.runtime, 0o700)
        self.marker = os.path.basename(self.runtime)
        self.processes = []  # (name, Popen), in start order
        self.display = None
        self.session_bus = None
        self.system_bus = None
        self.quillhub = None
        self.quillhub_name = "quillhub"
        self.clipboard_error = ""

    # ---- environment -------------------------------------------------------------------

    def base_env(self):
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.root, "config"),
            "XDG_DATA_HOME": os.path.join(self.root, "data"),
            "XDG_CACHE_HOME": os.path.join(self.root, "cache"),
            "XDG_RUNTIME_DIR": self.runtime,
            "LANG": "C.UTF-8",
            "LC_ALL": "C.UTF-8",
            # Lets the clean-up find anything the programs started on their own.
            "QUILLHUB_E2E_RUN": self.marker,
        }
        if self.display:
            env["DISPLAY"] = self.display
        if self.session_bus:
            env["DBUS_SESSION_BUS_ADDRESS"] = self.session_bus
        return env

    def start(self, name, argv, env, stdout=None, stderr=None, pass_fds=()):
        out = stdout if stdout is not None else open(os.path.join(self.artefacts, name + ".out"), "wb")
        err = stderr if stderr is not None else open(os.path.join(self.artefacts, name + ".err"), "wb")
        try:
            process = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                                       pass_fds=pass_fds, preexec_fn=set_death_signal)
        except FileNotFoundError:
            raise StepFailed("%s: %s is not installed (scripts/setup.sh installs what the tests need)"
                             % (name, argv[0]))
        self.processes.append((name, process))
        log("started %s (pid %d)" % (name, process.pid), self.clock)
        return process

    def read_line(self, process, stream, what, seconds=10):
        """One line a helper prints when it is ready (an address, "ready")."""
        deadline = time.monotonic() + self.clock.remaining(seconds)
        data = b""
        while b"\n" not in data:
            left = deadline - time.monotonic()
            if left <= 0 or process.poll() is not None:
                raise StepFailed("%s: no answer (exit code %s, output %r)" % (what, process.poll(), data))
            ready, _, _ = select.select([stream], [], [], left)
            if ready:
                chunk = os.read(stream.fileno(), 4096)
                if not chunk:
                    raise StepFailed("%s: output closed (%r)" % (what, data))
                data += chunk
        return data.split(b"\n", 1)[0].decode().strip()

    # ---- the private desktop -------------------------------------------------------------

    def start_xvfb(self):
        read_end, write_end = os.pipe()
        process = self.start("xvfb", ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x900x24",
                                      "-nolisten", "tcp", "-noreset"], self.base_env(), pass_fds=(write_end,))
        os.close(write_end)
        with os.fdopen(read_end, "rb", buffering=0) as stream:
            number = self.read_line(process, stream, "Xvfb display number")
        self.display = ":" + number
        log("display " + self.display, self.clock)

    def start_session_bus(self):
        process = self.start("session-bus", ["dbus-daemon", "--session", "--nofork", "--nopidfile",
                                             "--address=unix:dir=" + self.runtime, "--print-address=1"],
                             self.base_env(), stdout=subprocess.PIPE)
        self.session_bus = self.read_line(process, process.stdout, "session bus address")

    def start_accessibility(self):
        import dbus
        env = self.base_env()
        self.start("at-spi-bus-launcher", ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately", "--a11y=1"],
                   env)
        bus = dbus.bus.BusConnection(self.session_bus)
        try:
            self.wait("the accessibility bus (org.a11y.Bus) on the session bus", 10,
                      lambda: bus.name_has_owner("org.a11y.Bus"))
        finally:
            bus.close()
        self.start("at-spi2-registryd", ["/usr/libexec/at-spi2-registryd"], env)

    def start_system_bus(self):
        config = os.path.join(self.runtime, "system-bus.conf")
        with open(config, "w") as f:
            f.write("""<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=%s</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
""" % os.path.join(self.runtime, "system_bus_socket"))
        process = self.start("system-bus", ["dbus-daemon", "--config-file=" + config, "--nofork", "--nopidfile",
                                            "--print-address=1"], self.base_env(), stdout=subprocess.PIPE)
        self.system_bus = self.read_line(process, process.stdout, "system bus address")

    def join_desktop(self):
        """Points this test at the private desktop and accessibility bus the program uses, and gives the
        pyatspi module (it reads the bus's address when imported)."""
        os.environ.update({"DISPLAY": self.display, "DBUS_SESSION_BUS_ADDRESS": self.session_bus,
                           "XDG_RUNTIME_DIR": self.runtime})
        os.environ.pop("AT_SPI_BUS_ADDRESS", None)
        import pyatspi
        global STATE_SHOWING
        STATE_SHOWING = pyatspi.STATE_SHOWING
        return pyatspi

    def start_stand_in(self):
        process = self.start("fake-bluetoothd", ["/usr/bin/python3", STAND_IN, "--address", self.system_bus],
                             self.base_env(), stdout=subprocess.PIPE)
        line = self.read_line(process, process.stdout, "bluetoothd stand-in")
        if line != "ready":
            raise StepFailed("bluetoothd stand-in printed %r instead of ready" % line)

    # ---- the program ---------------------------------------------------------------------

    def install_program(self):
        """The program in a folder of this run: it keeps its settings (cache.txt) beside itself,
        so a copy gives every run a first start, and the build folder stays untouched."""
        for source in (self.args.quillhub, self.args.app):
            target = os.path.join(self.install, os.path.basename(source))
            try:
                os.link(source, target)
            except OSError:
                shutil.copy2(source, target)
        return os.path.join(self.install, os.path.basename(self.args.quillhub))

    def write_fake_xdg_open(self):
        # Qt hands a file to the desktop through xdg-open found on PATH; this one only notes
        # what it was asked to open, so the test can check it and no viewer starts.
        script = os.path.join(self.fake_bin, "xdg-open")
        with open(script, "w") as f:
            f.write('#!/bin/sh\nprintf "%%s\\n" "$*" >> "%s"\nexit 0\n' % self.opened_record)
        os.chmod(script, 0o755)

    def start_quillhub(self, install=True, name=None, extra_env=None):
        """With install=False the program starts again from the same folder, with the settings its
        last run left beside it. `extra_env` is laid over the program's environment."""
        if install:
            executable = self.install_program()
            self.write_fake_xdg_open()
        else:
            executable = os.path.join(self.install, os.path.basename(self.args.quillhub))
        env = self.base_env()
        env["FONTCONFIG_FILE"] = self.dejavu_only_fonts()
        env.update({
            "PATH": self.fake_bin + os.pathsep + env["PATH"],
            "QT_QPA_PLATFORM": "xcb",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "DBUS_SYSTEM_BUS_ADDRESS": self.system_bus,
            "BLUETOOTH_FORCE_DBUS_LE_VERSION": "5.66",
        })
        # The same sanitizer settings as every other test (tests/run_isolated.sh), with the
        # caller's own options after them.
        options = {
            "ASAN_OPTIONS": "detect_leaks=1:abort_on_error=0:intercept_strstr=0",
            "UBSAN_OPTIONS": "print_stacktrace=1:halt_on_error=1",
            "LSAN_OPTIONS": ("suppressions=%s:print_suppressions=0" % self.args.lsan_suppressions
                             if self.args.lsan_suppressions else ""),
        }
        for option, value in options.items():
            extra = os.environ.get(option, "")
            joined = ":".join(v for v in (value, extra) if v)
            if joined:
                env[option] = joined
        env.update(extra_env or {})
        self.quillhub_name = name or ("quillhub" if install else "quillhub-again")
        self.quillhub = self.start(self.quillhub_name, [executable], env)

    def dejavu_only_fonts(self):
        """A fontconfig set-up that leaves out every system font but DejaVu Sans, so that the
        program draws as on a machine with no other font, whatever this one has installed."""
        return os.path.join(HERE, os.pardir, "support", "dejavu_only_fonts.conf")

    def quillhub_alive(self):
        if self.quillhub.poll() is not None:
            # The end of its error output goes into the test's own log: a rerun writes its artefacts over
            # these, and a crash seen once must still be readable.
            code = self.quillhub.returncode
            how = "on signal %d" % -code if code < 0 else "with exit code %d" % code
            raise StepFailed("quillhub ended early %s; the end of %s.err:\n%s"
                             % (how, self.quillhub_name, self.tail_of(self.quillhub_name + ".err")))

    def tail_of(self, artefact, lines=60):
        try:
            with open(os.path.join(self.artefacts, artefact), "rb") as f:
                text = f.read().decode("utf-8", "replace")
        except OSError as error:
            return "(unreadable: %s)" % error
        return "\n".join(text.splitlines()[-lines:])

    # ---- waiting and checking ------------------------------------------------------------

    def wait(self, what, seconds, condition, interval=0.05):
        deadline = time.monotonic() + self.clock.remaining(seconds)
        last_error = None
        while True:
            if self.quillhub is not None:
                self.quillhub_alive()
            try:
                value = condition()
                if value:
                    return value
            except StepFailed:
                raise
            except Exception as error:  # the accessibility tree changes under our feet
                last_error = error
            if time.monotonic() >= deadline:
                detail = " (last error: %r)" % last_error if last_error else ""
                raise StepFailed("timed out after %.0f s waiting for %s%s" % (seconds, what, detail))
            time.sleep(interval)

    def screenshot(self, name):
        path = os.path.join(self.artefacts, name)
        env = self.base_env()
        result = subprocess.run(["import", "-window", "root", path], env=env, capture_output=True,
                                timeout=self.clock.remaining(15))
        if result.returncode != 0 or not os.path.isfile(path):
            raise StepFailed("screenshot %s failed: %s" % (name, result.stderr.decode(errors="replace")))
        log("screenshot " + path, self.clock)
        return path

    def highlight_box(self, area):
        """The bounding box of the spoken word's background (the theme's primary container colour,
        #ecdcff) inside `area` on screen, or None when no pixel has it."""
        result = subprocess.run(["import", "-window", "root", "-crop",
                                 "%dx%d+%d+%d" % (area.width, area.height, area.x, area.y), "-depth", "8", "ppm:-"],
                                env=self.base_env(), capture_output=True, timeout=self.clock.remaining(15))
        data = result.stdout
        if result.returncode != 0 or not data.startswith(b"P6"):
            return None
        # Header: P6, width, height, maximum value, each after white space; then RGB bytes.
        fields, at = [], 2
        while len(fields) < 3:
            while data[at:at + 1].isspace():
                at += 1
            start = at
            while not data[at:at + 1].isspace():
                at += 1
            fields.append(int(data[start:at]))
        width, height = fields[0], fields[1]
        pixels = data[at + 1:]
        target = bytes((0xEC, 0xDC, 0xFF))
        found = None
        index = pixels.find(target)
        while index >= 0:
            if index % 3 == 0:
                x, y = (index // 3) % width, (index // 3) // width
                if found is None:
                    found = [x, y, x, y]
                else:
                    found = [min(found[0], x), min(found[1], y), max(found[2], x), max(found[3], y)]
            index = pixels.find(target, index + 1)
        return tuple(found) if found and height else None

    def read_clipboard(self):
        """The clipboard's text as UTF-8, or None while nobody offers text (with the reason)."""
        result = subprocess.run(["xclip", "-selection", "clipboard", "-o", "-t", "UTF8_STRING"],
                                env=self.base_env(), capture_output=True, timeout=self.clock.remaining(10))
        if result.returncode != 0:
            self.clipboard_error = result.stderr.decode(errors="replace").strip()
            return None
        return result.stdout.decode("utf-8")

    # ---- clean-up ------------------------------------------------------------------------

    def stop_quillhub(self):
        """Closes the window as a user would, so the program quits by itself and its exit
        (and the sanitizers' exit checks) is part of the test. Returns the exit code or None."""
        if self.quillhub is None or self.quillhub.poll() is not None:
            return None if self.quillhub is None else self.quillhub.returncode
        try:
            sent = x11.close_windows_of(self.display, self.quillhub.pid)
        except Exception as error:
            log("could not ask the window to close: %r" % error, self.clock)
            sent = 0
        if sent:
            try:
                code = self.quillhub.wait(timeout=15)
                log("quillhub quit with exit code %d after its window was closed" % code, self.clock)
                return code
            except subprocess.TimeoutExpired:
                log("quillhub did not quit within 15 s of its window being closed", self.clock)
        return None

    def stop_all(self):
        for name, process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    log("%s (pid %d) ignored SIGTERM: killed" % (name, process.pid))
                    process.kill()
                    process.wait(timeout=5)
            for stream in (process.stdout, process.stderr):
                if stream:
                    stream.close()
        self.stop_strays()
        shutil.rmtree(self.runtime, ignore_errors=True)

    def stop_strays(self):
        """Processes the programs of this run started on their own (the accessibility bus's
        daemon, an auto-started service) carry this run's marker in their environment."""
        needle = ("QUILLHUB_E2E_RUN=" + self.marker).encode()
        own = os.getpid()
        strays = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit() or int(entry) == own:
                continue
            try:
                with open("/proc/%s/environ" % entry, "rb") as f:
                    if needle in f.read().split(b"\0"):
                        strays.append(int(entry))
            except OSError:
                continue
        for pid in strays:
            if process_state(pid) not in (None, "Z"):
                log("stopping pid %d left behind by this run: %s" % (pid, self.command_of(pid)))
                try:
                    os.kill(pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
        deadline = time.monotonic() + 5
        for pid in strays:
            while process_state(pid) not in (None, "Z") and time.monotonic() < deadline:
                time.sleep(0.05)
            if process_state(pid) not in (None, "Z"):
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass

    @staticmethod
    def command_of(pid):
        try:
            with open("/proc/%d/cmdline" % pid, "rb") as f:
                return f.read().replace(b"\0", b" ").decode(errors="replace").strip()
        except OSError:
            return "?"

    def keep_logs(self):
        if os.path.isdir(self.app_folder):
            for name in sorted(os.listdir(self.app_folder)):
                if name.startswith("logger_"):
                    shutil.copy2(os.path.join(self.app_folder, name), os.path.join(self.artefacts, name))


# ---- AT-SPI ----------------------------------------------------------------------------------

def accessible_app(pyatspi, name):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == name:
            return app
    return None


def find(pyatspi, root, roles, name):
    """The control a person can see: Qt keeps hidden widgets in the tree, without the state
    "showing"."""
    if isinstance(roles, str):
        roles = (roles,)
    return pyatspi.findDescendant(root, lambda x: x is not None and x.getRoleName() in roles and x.name == name
                                  and x.getState().contains(pyatspi.STATE_SHOWING))


STATE_SHOWING = None  # pyatspi's constant, once the module is loaded


def tree_text(node, depth=0, out=None):
    out = [] if out is None else out
    try:
        role = node.getRoleName()
        name = node.name
        count = node.childCount
    except Exception as error:
        out.append("  " * depth + "<gone: %r>" % error)
        return out
    try:
        hidden = "" if node.getState().contains(STATE_SHOWING) else " (hidden)"
    except Exception:
        hidden = ""
    out.append("  " * depth + "%s %r%s" % (role, name, hidden))
    for i in range(count):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            child = None
        if child is not None:
            tree_text(child, depth + 1, out)
    return out


def text_of(node):
    return node.queryText().getText(0, -1)


def press(node):
    action = node.queryAction()
    if action.nActions < 1:
        raise StepFailed("%s %r offers no action" % (node.getRoleName(), node.name))
    if not action.doAction(0):
        raise StepFailed("%s %r refused its action %r" % (node.getRoleName(), node.name, action.getName(0)))


# ---- the run ---------------------------------------------------------------------------------

class Run:
    def __init__(self, world):
        self.world = world
        self.clock = world.clock
        self.step = "start-up"
        self.app = None
        self.pyatspi = None
        self.stand_in = None
        # Faults after which the run can still go on: reported together at the end.
        self.faults = []

    def fault(self, message):
        log("FAULT at step %s: %s" % (self.step, message), self.clock)
        self.faults.append("at step %s: %s" % (self.step, message))

    def begin(self, step):
        self.step = step
        log("== " + step, self.clock)

    def stand_in_call(self, method, *arguments):
        import dbus
        if self.stand_in is None:
            self.stand_in = dbus.bus.BusConnection(self.world.system_bus)
        proxy = self.stand_in.get_object(STAND_IN_NAME, STAND_IN_PATH)
        return proxy.get_dbus_method(method, STAND_IN_IFACE)(*arguments, timeout=5)

    def find(self, roles, name):
        return find(self.pyatspi, self.app, roles, name)

    def run(self):
        w = self.world
        self.begin("1. private desktop, buses, bluetoothd stand-in and quillhub")
        w.start_xvfb()
        w.start_session_bus()
        w.start_accessibility()
        w.start_system_bus()
        w.start_stand_in()
        # The test talks to the same desktop and accessibility bus as the program.
        pyatspi = self.pyatspi = w.join_desktop()
        w.start_quillhub()
        self.app = w.wait("quillhub on the accessibility bus", 20, lambda: accessible_app(pyatspi, "quillhub"))
        log("quillhub registered on the accessibility bus", self.clock)

        self.begin("2. launch screen")
        frame = w.wait("quillhub's window (role frame)", 10,
                       lambda: pyatspi.findDescendant(self.app, lambda x: x is not None and
                                                      x.getRoleName() == "frame"))
        log("window %r" % frame.name, self.clock)
        # A moment for the first paint; the launch picture stays for 3 s.
        time.sleep(0.5)
        w.screenshot("1-launch-screen.png")
        if self.find("text", "Scanned text") is not None:
            raise StepFailed("the home page is already there: the launch screen was not shown for its 3 s")

        self.begin("3. home page")
        text_area = w.wait("the home page (text area 'Scanned text')", 15,
                           lambda: self.find("text", "Scanned text"))
        log("home page shown", self.clock)
        w.wait("the status 'Not connected' and the Connect button", 5,
               lambda: self.find("label", "Not connected") and self.find("push button", "Connect"))

        self.begin("4. the program's own scan finds the pen and connects")
        self.stand_in_call("AddPen", PEN)
        w.wait("the status 'Connected'", 20, lambda: self.find("label", "Connected"))
        w.wait("the Connect button to disappear", 5, lambda: self.find("push button", "Connect") is None)
        w.wait("notifications switched on at the pen", 10,
               lambda: ("StartNotify " + PEN) in [str(e) for e in self.stand_in_call("Events")])
        log("connected; events: %s" % ", ".join(str(e) for e in self.stand_in_call("Events")), self.clock)

        self.begin("5. three scanned lines reach the text area")
        for line, expected in zip(LINES, EXPECTED_AFTER):
            sent = int(self.stand_in_call("SendFrame", PEN, line))
            if sent < 3:
                raise StepFailed("the stand-in could not send %r (%d notifications)" % (line, sent))
            try:
                w.wait("the text area to read %r" % expected, 10, lambda: text_of(text_area) == expected)
            except StepFailed:
                raise StepFailed("after the frame %r the text area reads %r, expected %r"
                                 % (line, text_of(text_area), expected))
        shown = text_of(text_area)
        log("text area: %r" % shown, self.clock)

        self.begin("6. home page with text")
        time.sleep(0.3)  # the last paint after the text arrived
        w.screenshot("2-home-with-text.png")
        self.scripts_on_screen("fonts-1-home-latin-german-japanese")

        self.begin("7. Copy puts exactly the text on the clipboard")
        press(w.wait("the button 'Copy'", 5, lambda: self.find("push button", "Copy")))
        try:
            w.wait("the clipboard to hold the text", 5, lambda: w.read_clipboard() == shown)
        except StepFailed:
            clipboard = w.read_clipboard()
            raise StepFailed("the clipboard holds %r (%s), expected the text area's %r"
                             % (clipboard, w.clipboard_error if clipboard is None else "text", shown))

        self.begin("8. txt export writes the text and asks the desktop to open it")
        before = set(os.listdir(w.app_folder)) if os.path.isdir(w.app_folder) else set()
        # The items of a bar of exclusive choices: Qt may report them as check boxes.
        item = w.wait("the export item 'txt'", 5,
                      lambda: self.find(("push button", "toggle button", "check box"), "txt"))
        action = item.queryAction().getName(0) if item.queryAction().nActions else "?"
        press(item)

        def new_exports():
            names = set(os.listdir(w.app_folder)) - before
            return sorted(n for n in names if n.endswith(".txt") and not n.startswith("logger_"))

        try:
            exports = w.wait("a new .txt file in %s" % w.app_folder, 5, new_exports)
        except StepFailed as error:
            # What a screen reader does failed; a mouse click shows whether the export itself works.
            self.fault("the accessible action %r of the export item 'txt' (role %s) started no export: %s"
                       % (action, item.getRoleName(), error))
            box = item.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            x11.click(w.display, box.x + box.width // 2, box.y + box.height // 2)
            log("clicked 'txt' with the mouse at (%d, %d)" % (box.x + box.width // 2, box.y + box.height // 2),
                self.clock)
            exports = w.wait("a new .txt file in %s after a mouse click on 'txt'" % w.app_folder, 10, new_exports)
        if len(exports) != 1 or not EXPORT_NAME.match(exports[0]):
            raise StepFailed("expected one new file named <13 digits><4 digits>.txt, found %r" % exports)
        exported = os.path.join(w.app_folder, exports[0])
        w.wait("the desktop to be asked to open the file", 10, lambda: os.path.isfile(w.opened_record))
        time.sleep(0.2)  # the whole line of the fake xdg-open
        with open(exported, "rb") as f:
            content = f.read()
        shutil.copy2(exported, os.path.join(w.artefacts, "exported-" + exports[0]))
        if content != shown.encode("utf-8"):
            raise StepFailed("the exported file holds %r, expected the text area's %r"
                             % (content, shown.encode("utf-8")))
        with open(w.opened_record, encoding="utf-8") as f:
            calls = [c for c in f.read().split("\n") if c]
        opened = []
        for call in calls:
            url = urllib.parse.urlsplit(call)
            opened.append(urllib.parse.unquote(url.path) if url.scheme == "file" else call)
        if opened != [exported]:
            raise StepFailed("xdg-open was asked to open %r (%r), expected exactly %r" % (opened, calls, exported))
        log("exported %s and asked the desktop to open it" % exported, self.clock)

        time.sleep(0.3)
        w.screenshot("3-after-txt-export.png")

        self.begin("9. read aloud: the read button and the spoken word follow the synthesizer")
        # A page of text, so the synthesizer is still reading when we look (the file sink is not paced).
        page = " ".join("Sentence %d of the long page is read aloud word by word." % i for i in range(400))
        before_reading = text_of(text_area)
        text_area.queryEditableText().insertText(len(before_reading), page, len(page))
        w.wait("the page in the text area", 10, lambda: text_of(text_area) == before_reading + page)
        press(w.wait("the button 'Read aloud'", 10, lambda: self.find("push button", "Read aloud")))
        pause = w.wait("the read button to become 'Pause reading' (the synthesizer started)", 40,
                       lambda: self.find("push button", "Pause reading"))
        log("reading; the read button is now %r" % pause.name, self.clock)
        area = text_area.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        first = w.wait("the spoken word highlighted in the text area", 20, lambda: w.highlight_box(area))
        log("spoken word at %r" % (first,), self.clock)
        moved = w.wait("the highlight to move on to later words", 20,
                       lambda: (lambda box: box if box and box != first else None)(w.highlight_box(area)))
        log("spoken word moved to %r" % (moved,), self.clock)
        w.screenshot("4-reading-aloud.png")
        press(self.find("push button", "Pause reading"))
        w.wait("the read button to show 'Read aloud' again (paused)", 10,
               lambda: self.find("push button", "Read aloud"))
        # ALSA's file sink writes as its buffer fills and when the module lets go of the device.
        grown = w.wait("speech in the sound file %s" % w.speech_out, 10,
                       lambda: os.path.isfile(w.speech_out) and os.path.getsize(w.speech_out))
        log("the synthesizer wrote %d bytes of sound" % grown, self.clock)

        self.begin("9b. speak each new line: every line the pen sends is heard")
        press(w.wait("the button 'Clear'", 5, lambda: self.find("push button", "Clear")))
        w.wait("the text area to be empty and the reading stopped", 10,
               lambda: text_of(text_area) == "" and self.find("push button", "Read aloud"))
        switch = w.wait("the switch 'Speak each new line'", 5,
                        lambda: self.find("check box", "Speak each new line"))
        press(switch)
        w.wait("the switch to be on", 5, lambda: switch.getState().contains(self.pyatspi.STATE_CHECKED))
        for line in SPOKEN_LINES:
            heard = os.path.getsize(w.speech_out)
            sent = int(self.stand_in_call("SendFrame", PEN, line))
            if sent < 3:
                raise StepFailed("the stand-in could not send %r (%d notifications)" % (line, sent))
            w.wait("the line %r in the text area" % line, 10, lambda: line in text_of(text_area))
            # Nothing else speaks now: the sound file grows only if the line was read aloud.
            grown = w.wait("the sound file to grow with the line %r" % line, 30,
                           lambda: (lambda size: size if size > heard else None)(os.path.getsize(w.speech_out)))
            log("line %r read aloud: %d bytes of sound more" % (line, grown - heard), self.clock)
        press(switch)
        w.wait("the switch to be off", 5, lambda: not switch.getState().contains(self.pyatspi.STATE_CHECKED))


        self.begin("10. at 800 x 600: settings, about and the privacy policy, in English")
        self.resize(800, 600)
        self.shot("4-home-en.png")
        press(w.wait("the row 'Scan language: English(US)'", 5,
                     lambda: self.find("push button", "Scan language: English(US)")))
        w.wait("the list's row 'English(US)'", 5, lambda: self.find("list item", "English(US)"))
        self.shot("4b-scan-language-en.png")
        press(self.find("push button", "Back"))
        press(w.wait("the button 'Settings'", 5, lambda: self.find("push button", "Settings")))
        w.wait("the settings page's row 'Interface language English'", 5,
               lambda: self.find("push button", "Interface language English"))
        self.shot("5-settings-en.png")
        press(self.find("push button", "About"))
        w.wait("the about page (version line)", 5,
               lambda: self.find_where("label", lambda name: name.startswith("Version")))
        self.shot("6-about-en.png")
        before = self.opened_calls()
        press(w.wait("the link 'Privacy Policy'", 5, lambda: self.find("push button", "Privacy Policy")))
        privacy = os.path.join(w.app_folder, "privacy_agreement.pdf")
        w.wait("the desktop to be asked to open %s" % privacy, 10,
               lambda: privacy in self.opened_calls()[len(before):])
        with open(privacy, "rb") as f:
            if f.read(5) != b"%PDF-":
                raise StepFailed("%s is not a PDF" % privacy)
        log("the desktop was asked to open %s" % privacy, self.clock)
        press(self.find("push button", "Back"))

        self.begin("11. interface language: Deutsch, and every screen follows")
        press(w.wait("the row 'Interface language English'", 5,
                     lambda: self.find("push button", "Interface language English")))
        w.wait("the list item 'Deutsch'", 5, lambda: self.find("list item", "Deutsch"))
        self.shot("7-interface-language-en.png")
        self.click_item("Deutsch")
        w.wait("the settings page in German ('Sprache der Benutzeroberfläche Deutsch')", 5,
               lambda: self.find("push button", "Sprache der Benutzeroberfläche Deutsch"))
        press(self.find("push button", "Zurück"))
        w.wait("the home page in German (button 'Einstellungen', row 'Scan-Sprache:')", 5,
               lambda: self.find("push button", "Einstellungen")
               and self.find_where("push button", lambda name: name.startswith("Scan-Sprache:")))
        self.shot("8-home-de.png")

        self.begin("12. scan language: type to find Français, pick it, the pen is told")
        press(self.find_where("push button", lambda name: name.startswith("Scan-Sprache:")))
        search = w.wait("the list's search field 'Suchen'", 5, lambda: self.find("text", "Suchen"))
        w.wait("the list's rows", 5, lambda: self.find("list item", "Englisch(USA)"))
        self.shot("9-scan-language-de.png")
        search.queryEditableText().setTextContents("Français")
        w.wait("the row 'Französisch' (French, found by its own name)", 5,
               lambda: self.find("list item", "Französisch"))
        if self.find("list item", "Englisch(USA)") is not None:
            raise StepFailed("the search for 'Français' left 'Englisch(USA)' in the list")
        self.shot("10-scan-language-search-de.png")
        self.click_item("Französisch")
        w.wait("the home page's row 'Scan-Sprache: Französisch'", 5,
               lambda: self.find("push button", "Scan-Sprache: Französisch"))
        command = b"langId:fr-FR"
        w.wait("the pen to receive %r" % command, 10,
               lambda: command in [bytes(v) for v in self.stand_in_call("Writes", PEN)])
        log("the pen received %r" % command, self.clock)

        self.begin("13. a new start opens in German at once")
        code = w.stop_quillhub()
        if code != 0:
            raise StepFailed("quillhub exited with code %r when closed for the restart" % code)
        w.start_quillhub(install=False)
        self.app = w.wait("quillhub on the accessibility bus again", 20,
                          lambda: accessible_app(pyatspi, "quillhub"))
        w.wait("the home page in German (text area 'Gescannter Text')", 15,
               lambda: self.find("text", "Gescannter Text"))
        w.wait("the scan language kept ('Scan-Sprache: Französisch')", 5,
               lambda: self.find("push button", "Scan-Sprache: Französisch"))
        self.resize(800, 600)
        self.shot("11-home-de-after-restart.png")

        self.begin("14. the pages in Japanese")
        press(w.wait("the button 'Einstellungen'", 5, lambda: self.find("push button", "Einstellungen")))
        press(w.wait("the row 'Sprache der Benutzeroberfläche Deutsch'", 5,
                     lambda: self.find("push button", "Sprache der Benutzeroberfläche Deutsch")))
        w.wait("the list item '日本語'", 5, lambda: self.find("list item", "日本語"))
        self.click_item("日本語")
        w.wait("the settings page in Japanese ('インターフェース言語 日本語')", 5,
               lambda: self.find("push button", "インターフェース言語 日本語"))
        self.shot("12-settings-ja.png")
        press(self.find("push button", "インターフェース言語 日本語"))
        w.wait("the interface-language page in Japanese", 5, lambda: self.find("list item", "日本語"))
        self.shot("13-interface-language-ja.png")
        press(self.find("push button", "戻る"))
        press(w.wait("the row 'について'", 5, lambda: self.find("push button", "について")))
        w.wait("the about page in Japanese (version line)", 5,
               lambda: self.find_where("label", lambda name: name.startswith("バージョン")))
        self.shot("14-about-ja.png")
        press(self.find("push button", "戻る"))
        press(w.wait("the settings page's back arrow", 5, lambda: self.find("push button", "戻る")))
        w.wait("the home page in Japanese (row 'スキャン言語:')", 5,
               lambda: self.find_where("push button", lambda name: name.startswith("スキャン言語:")))
        self.shot("15-home-ja.png")
        press(self.find_where("push button", lambda name: name.startswith("スキャン言語:")))
        w.wait("the scan-language list in Japanese", 5, lambda: self.find("text", "検索"))
        self.shot("16-scan-language-ja.png")
        press(self.find("push button", "戻る"))
        w.wait("the home page again", 5,
               lambda: self.find_where("push button", lambda name: name.startswith("スキャン言語:")))
        self.scripts_on_screen("fonts-2-home-ja")

        self.begin("15. closing the window ends the program cleanly")
        code = w.stop_quillhub()
        if code is None:
            raise StepFailed("quillhub did not quit after its window was closed")
        if code != 0:
            raise StepFailed("quillhub exited with code %d after its window was closed (see quillhub.err)" % code)

    # ---- scripts on screen with DejaVu as the only system font ---------------------------

    def scripts_on_screen(self, name):
        """Screenshots to look at: the window, and its text area at twice the size, drawn with
        DejaVu as the system's only font (World.dejavu_only_fonts) and the fonts the program
        ships for Japanese, Chinese and Korean. Checks that the program saw no other font."""
        w = self.world
        env = dict(w.base_env(), FONTCONFIG_FILE=w.dejavu_only_fonts())
        listed = subprocess.run(["fc-list", ":", "family"], env=env, capture_output=True, text=True,
                                timeout=self.clock.remaining(15))
        others = sorted({f for f in listed.stdout.splitlines() if f and not f.startswith("DejaVu Sans")})
        if listed.returncode != 0 or others:
            raise StepFailed("fontconfig offers fonts other than DejaVu Sans: %r %s" % (others, listed.stderr))
        self.shot(name + ".png")
        area = w.wait("the text area", 5, lambda: self.find_where("text", lambda _name: True))
        box = area.queryComponent().getExtents(self.pyatspi.DESKTOP_COORDS)
        path = w.screenshot(name + "-text-area-x2.png")
        subprocess.run(["convert", path, "-crop", "%dx%d+%d+%d" % (box.width, box.height, box.x, box.y),
                        "+repage", "-scale", "200%", path], check=True, timeout=self.clock.remaining(15))

    # ---- helpers of the later steps ----------------------------------------------------

    def find_where(self, role, test):
        return pyatspi_find(self.pyatspi, self.app, role, test)

    def resize(self, width, height):
        w = self.world
        if not x11.resize_windows_of(w.display, w.quillhub.pid, width, height):
            raise StepFailed("no window of quillhub to resize")
        frame = pyatspi_frame(self.pyatspi, self.app)

        def sized():
            box = frame.queryComponent().getExtents(self.pyatspi.DESKTOP_COORDS)
            return box.width == width and box.height == height

        w.wait("the window at %d x %d" % (width, height), 5, sized)
        time.sleep(0.3)  # the paint at the new size

    def shot(self, name):
        """The window at the screen's top left corner, as large as resize() made it."""
        time.sleep(0.3)  # the last paint
        w = self.world
        path = w.screenshot(name)
        frame = pyatspi_frame(self.pyatspi, self.app)
        box = frame.queryComponent().getExtents(self.pyatspi.DESKTOP_COORDS)
        subprocess.run(["convert", path, "-crop", "%dx%d+%d+%d" % (box.width, box.height, box.x, box.y),
                        "+repage", path], check=True, timeout=self.clock.remaining(15))

    def click_item(self, name):
        """A list row is clicked as a person clicks it: with the mouse, in its middle."""
        item = self.world.wait("the list item %r" % name, 5, lambda: self.find("list item", name))
        box = item.queryComponent().getExtents(self.pyatspi.DESKTOP_COORDS)
        x11.click(self.world.display, box.x + box.width // 2, box.y + box.height // 2)

    def opened_calls(self):
        """The paths (or addresses) the desktop was asked to open, in order."""
        if not os.path.isfile(self.world.opened_record):
            return []
        with open(self.world.opened_record, encoding="utf-8") as f:
            calls = [c for c in f.read().split("\n") if c]
        opened = []
        for call in calls:
            url = urllib.parse.urlsplit(call)
            opened.append(urllib.parse.unquote(url.path) if url.scheme == "file" else call)
        return opened


# ---- the installed program with the simulated pen ---------------------------------------------

SAMPLE_LINES = [
    "A pen that reads printed lines saves a great deal of typing.",
    "Slide it along a line of a book, a letter or a recipe,",
]


class InstalledRun(Run):
    """The program as installed (cmake --install of the build, the same tree the .deb packs), started by
    the Exec line of its launcher, with the simulated pen: the sample text arrives in the text area and a
    PDF export of it reads back with pdftotext."""

    def run(self):
        w = self.world
        self.begin("1. install, private desktop and buses")
        prefix = os.path.join(w.root, "prefix")
        result = subprocess.run(["cmake", "--install", w.args.installed, "--prefix", prefix], capture_output=True,
                                text=True, timeout=w.clock.remaining(120))
        if result.returncode != 0:
            raise StepFailed("cmake --install failed: " + result.stdout + result.stderr)
        launcher = os.path.join(prefix, "share", "applications", "com.orbiwand.Quillhub.desktop")
        argv = exec_line_of(launcher)
        wm_class = desktop_key_of(launcher, "StartupWMClass")
        log("launcher's Exec line: %r" % argv, self.clock)
        w.start_xvfb()
        w.start_session_bus()
        w.start_accessibility()
        pyatspi = self.pyatspi = w.join_desktop()
        w.write_fake_xdg_open()

        self.begin("2. the launcher's Exec line starts the installed program")
        env = w.base_env()
        # The desktop finds the program on PATH, as it would in /usr/bin.
        env.update({"PATH": os.pathsep.join([w.fake_bin, os.path.join(prefix, "bin"), env["PATH"]]),
                    "QT_QPA_PLATFORM": "xcb", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
                    "ASAN_OPTIONS": "detect_leaks=0:abort_on_error=0:intercept_strstr=0",
                    "UBSAN_OPTIONS": "print_stacktrace=1:halt_on_error=1"})
        w.quillhub = w.start("quillhub", argv + ["--simulated-pen"], env)
        self.app = w.wait("quillhub on the accessibility bus", 30, lambda: accessible_app(pyatspi, "quillhub"))
        executable = os.path.realpath("/proc/%d/exe" % w.quillhub.pid)
        if executable != os.path.join(os.path.realpath(prefix), "bin", "quillhub"):
            raise StepFailed("the program running is %s, not the installed one" % executable)
        # The desktop matches the window to its launcher by the class in WM_CLASS.
        classes = w.wait("a window whose WM_CLASS names %r" % wm_class, 10,
                         lambda: [c for c in window_classes(w) if ('"%s"' % wm_class) in c])
        log("window class: %s" % classes[0], self.clock)

        self.begin("3. the simulated pen connects and its sample text arrives")
        text_area = w.wait("the home page (text area 'Scanned text')", 20, lambda: self.find("text", "Scanned text"))
        w.wait("the status 'Connected · Simulated pen'", 30, lambda: self.find("label", "Connected · Simulated pen"))
        expected = " ".join(SAMPLE_LINES) + " "
        w.wait("the first two sample lines in the text area", 30,
               lambda: text_of(text_area).startswith(expected))
        self.shot("installed-simulated-pen.png")

        self.begin("4. a PDF export of it reads back")
        shown = text_of(text_area)
        before = set(os.listdir(w.app_folder)) if os.path.isdir(w.app_folder) else set()
        press(w.wait("the export item 'PDF'", 5,
                     lambda: self.find(("push button", "toggle button", "check box"), "PDF")))
        pdfs = w.wait("a new .pdf in %s" % w.app_folder, 30,
                      lambda: sorted(n for n in set(os.listdir(w.app_folder)) - before if n.endswith(".pdf")))
        pdf = os.path.join(w.app_folder, pdfs[0])
        w.wait("the desktop to be asked to open the PDF", 10, lambda: pdf in self.opened_calls())
        read = subprocess.run(["pdftotext", "-enc", "UTF-8", pdf, "-"], capture_output=True, timeout=30)
        words = read.stdout.decode("utf-8").split()
        if read.returncode != 0 or words[:len(shown.split())] != shown.split():
            raise StepFailed("pdftotext reads %r from %s, expected the text area's %r" % (words, pdf, shown))
        shutil.copy2(pdf, os.path.join(w.artefacts, "installed-export.pdf"))
        log("the PDF reads back as the text area: %r" % shown, self.clock)

        self.begin("5. closing the window ends the program cleanly")
        code = w.stop_quillhub()
        if code != 0:
            raise StepFailed("quillhub exited with code %r after its window was closed" % code)


def window_classes(world):
    classes = []
    for window in x11.windows_of(world.display, world.quillhub.pid):
        result = subprocess.run(["xprop", "-id", str(window), "WM_CLASS"], env=world.base_env(), capture_output=True,
                                text=True, timeout=10)
        classes.append(result.stdout.strip())
    return classes


def desktop_key_of(launcher, key):
    with open(launcher, encoding="utf-8") as f:
        for line in f:
            if line.startswith(key + "="):
                return line.strip()[len(key) + 1:]
    raise StepFailed("%s has no %s" % (launcher, key))


def exec_line_of(launcher):
    """The Exec line of a launcher's main group, split as the desktop splits it (no field codes here)."""
    import shlex
    group = None
    with open(launcher, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line.startswith("["):
                group = line
            elif group == "[Desktop Entry]" and line.startswith("Exec="):
                return [part for part in shlex.split(line[len("Exec="):]) if not part.startswith("%")]
    raise StepFailed("%s has no Exec line" % launcher)


def pyatspi_find(pyatspi, root, role, test):
    return pyatspi.findDescendant(root, lambda x: x is not None and x.getRoleName() == role and test(x.name)
                                  and x.getState().contains(pyatspi.STATE_SHOWING))


def pyatspi_frame(pyatspi, app):
    frame = pyatspi.findDescendant(app, lambda x: x is not None and x.getRoleName() == "frame")
    if frame is None:
        raise StepFailed("quillhub has no window (role frame)")
    return frame


def sanitizer_reports(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
    except OSError:
        return []
    marks = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:", "SUMMARY: UndefinedBehavior")
    return [line for line in text.splitlines() if any(m in line for m in marks)]


def add_world_arguments(parser, required=True):
    """The options every run of the program in its private world takes."""
    parser.add_argument("--quillhub", required=required)
    parser.add_argument("--app", required=required, help="App's shared library, loaded from the program's folder")
    parser.add_argument("--artefacts", required=True)
    parser.add_argument("--lsan-suppressions")


def stop_on_term():
    """ctest ends a test with SIGTERM on its time limit: it becomes a failure, cleaned up as any other."""
    def on_term(signum, _frame):
        raise StepFailed("stopped by signal %d" % signum)

    signal.signal(signal.SIGTERM, on_term)


def failure_of(step):
    """Runs `step`; gives what went wrong, or None."""
    try:
        step()
    except StepFailed as error:
        return str(error)
    except Exception:
        return "unexpected error:\n" + traceback.format_exc()
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    add_world_arguments(parser, required=False)
    parser.add_argument("--installed", metavar="BUILD",
                        help="instead: install this build folder and run the installed program with the simulated pen")
    parser.add_argument("--timeout", type=float, default=100)
    args = parser.parse_args()
    stop_on_term()

    clock = Clock(args.timeout)
    world = World(args, clock)
    run = InstalledRun(world) if args.installed else Run(world)
    failure = failure_of(run.run)
    if failure and run.app is not None:
        try:
            with open(os.path.join(world.artefacts, "accessibility-tree.txt"), "w") as f:
                f.write("\n".join(tree_text(run.app)) + "\n")
        except Exception as error:
            log("could not write the accessibility tree: %r" % error)
    if failure and world.quillhub is not None and world.quillhub.poll() is None:
        try:
            world.screenshot("failure.png")
        except Exception:
            pass
    # The clean-up has time limits of its own; a second signal must not cut it short.
    signal.signal(signal.SIGTERM, signal.SIG_IGN)
    try:
        world.stop_quillhub()
    finally:
        world.stop_all()
        world.keep_logs()

    reports = (sanitizer_reports(os.path.join(world.artefacts, "quillhub.err"))
               + sanitizer_reports(os.path.join(world.artefacts, "quillhub-again.err")))
    if reports:
        run.faults.append("sanitizer reports in quillhub.err:\n  " + "\n  ".join(reports[:10]))
    if failure:
        run.faults.append("at step %s: %s" % (run.step, failure))
    if run.faults:
        for fault in run.faults:
            print("FAILED " + fault, flush=True)
        print("artefacts: " + world.artefacts)
        try:
            with open(os.path.join(world.artefacts, "quillhub.err"), encoding="utf-8", errors="replace") as f:
                tail = f.read().splitlines()[-30:]
            print("last lines of quillhub.err:\n  " + "\n  ".join(tail))
        except OSError:
            pass
        return 1
    print("PASSED in %.1f s; screenshots and logs in %s" % (clock.elapsed(), world.artefacts))
    return 0


if __name__ == "__main__":
    sys.exit(main())
