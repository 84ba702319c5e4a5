#!/usr/bin/python3
"""The installed quillhub, started as a user starts it.

Installs the build into a temporary prefix the test owns (so bin/ is writable, as for root or
a prefix in the user's home), checks the layout (program, private libraries found through the
relative RPATH and not from the build tree, launcher, AppStream file, icons), then starts
prefix/bin/quillhub --simulated-pen offscreen in a clean HOME where German is stored. It must
open the home page in German with the scan language worked out from the language list
("Deutsch"), receive the simulated pen's German sample text, and keep cache.txt in the user's
configuration folder, never beside the installed program.

Then the same program with faults around it: no XDG_CONFIG_HOME (the configuration folder is
~/.config), and a HOME it cannot write to (it says where it could not write, and the sample
text still arrives in the text area).

Usage: installed_program.py --build <build folder> --work <scratch folder> [--timeout <s>]
"""

import argparse
import glob
import json
import os
import shutil
import signal
import subprocess
import sys
import time

sys.dont_write_bytecode = True

APP_ID = "com.orbiwand.Quillhub"
GERMAN_FIRST_LINE = "Ein Stift, der gedruckte Zeilen liest, erspart viel Tipparbeit."
HERE = os.path.dirname(os.path.abspath(__file__))
LSAN_SUPPRESSIONS = os.path.join(os.path.dirname(HERE), "lsan.supp")


class Failed(Exception):
    pass


def log(message):
    print(message, flush=True)


def check(condition, message):
    if not condition:
        raise Failed(message)


def install(build, prefix):
    result = subprocess.run(["cmake", "--install", build, "--prefix", prefix], capture_output=True, text=True)
    check(result.returncode == 0, "cmake --install failed:\n" + result.stdout + result.stderr)


def check_layout(build, prefix):
    program = os.path.join(prefix, "bin", "quillhub")
    check(os.access(program, os.X_OK), "no executable bin/quillhub")
    private = os.path.realpath(os.path.join(prefix, "lib", "quillhub"))
    for library in ("libApp.so", "libquillhub_runtime.so", "libquillhub_plugin_api.so", "libquillhub_plugins.so",
                    "libquillhub_sim_pen.so", "libquillhub_typing_plugins.so"):
        check(os.path.isfile(os.path.join(private, library)), "lib/quillhub/%s is missing" % library)
    check(not glob.glob(os.path.join(prefix, "bin", "*.so")), "libraries in bin/: %r"
          % glob.glob(os.path.join(prefix, "bin", "*.so")))
    dynamic = subprocess.run(["readelf", "-d", program], capture_output=True, text=True).stdout
    check("[$ORIGIN/../lib/quillhub]" in dynamic, "bin/quillhub's RUNPATH is not $ORIGIN/../lib/quillhub:\n"
          + "\n".join(l for l in dynamic.splitlines() if "PATH" in l))
    resolved = subprocess.run(["ldd", program], capture_output=True, text=True).stdout
    for line in resolved.splitlines():
        if "quillhub" in line.split("=>")[0]:
            target = os.path.realpath(line.split("=>")[1].split("(")[0].strip())
            check(target.startswith(private + "/"), "%s resolves outside the install: %s" % (line.split()[0], target))
            check(not target.startswith(os.path.realpath(os.path.join(build, "bin")) + "/"),
                  "resolved from the build tree: " + line)
    share = os.path.join(prefix, "share")
    for path in ("applications/%s.desktop" % APP_ID, "metainfo/%s.metainfo.xml" % APP_ID,
                 "icons/hicolor/scalable/apps/%s.svg" % APP_ID, "icons/hicolor/48x48/apps/%s.png" % APP_ID,
                 "icons/hicolor/256x256/apps/%s.png" % APP_ID):
        check(os.path.isfile(os.path.join(share, path)), "share/%s is missing" % path)
    log("layout: bin/quillhub, lib/quillhub/ (RUNPATH $ORIGIN/../lib/quillhub), launcher, metainfo, icons")
    return program


class World:
    """A clean HOME with its own XDG folders, as tests/run_isolated.sh makes one."""

    def __init__(self, root, config_home=True):
        self.root = root
        self.home = os.path.join(root, "home")
        self.documents = os.path.join(self.home, "Documents")
        self.runtime = os.path.join(root, "runtime")
        self.config_home = os.path.join(root, "config") if config_home else None
        for folder in (self.documents, self.runtime, os.path.join(root, "data"), os.path.join(root, "cache")):
            os.makedirs(folder)
        os.chmod(self.runtime, 0o700)
        # Where QStandardPaths puts the program's configuration (organization/application).
        self.config = os.path.join(self.config_home or os.path.join(self.home, ".config"), "quillhub", "quillhub")
        self.app_folder = os.path.join(self.documents, "ORBIwand")

    def env(self):
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.home,
            "XDG_DATA_HOME": os.path.join(self.root, "data"),
            "XDG_CACHE_HOME": os.path.join(self.root, "cache"),
            "XDG_RUNTIME_DIR": self.runtime,
            "XDG_DOCUMENTS_DIR": self.documents,
            "QT_QPA_PLATFORM": "offscreen",
            "LANG": "C.UTF-8",
            "LC_ALL": "C.UTF-8",
            "ASAN_OPTIONS": "detect_leaks=0:abort_on_error=0:intercept_strstr=0",
            "UBSAN_OPTIONS": "print_stacktrace=1:halt_on_error=1",
            "LSAN_OPTIONS": "suppressions=%s:print_suppressions=0" % LSAN_SUPPRESSIONS,
        }
        if self.config_home:
            env["XDG_CONFIG_HOME"] = self.config_home
        return env

    def store_german(self):
        os.makedirs(self.config, exist_ok=True)
        with open(os.path.join(self.config, "cache.txt"), "w", encoding="utf-8") as f:
            f.write('{"keyLocal":"de","keySelectLanguage":"","keySetInit":false,'
                    '"keyScanLanguage":"{\\"langId\\":\\"de-DE\\",\\"langName\\":\\"Deutsch\\"}",'
                    '"keySynthesisLanguage":"","keyPlaySpeed":0.5}')

    def log_text(self):
        text = ""
        for path in sorted(glob.glob(os.path.join(self.app_folder, "logger_*.txt"))):
            with open(path, encoding="utf-8", errors="replace") as f:
                text += f.read()
        return text

    def journal_holds(self, line):
        needles = (line.encode("utf-8"), line.encode("utf-16-le"))
        for path in glob.glob(os.path.join(self.app_folder, "journal", "*")):
            with open(path, "rb") as f:
                data = f.read()
            if any(n in data for n in needles):
                return True
        return False


def start(program, world, name, arguments=("--simulated-pen",), read_only_home=False):
    out = open(os.path.join(world.root, name + ".out"), "wb")
    err = open(os.path.join(world.root, name + ".err"), "wb")
    argv = [program] + list(arguments)
    if read_only_home:
        if os.geteuid() == 0:
            # Root writes through permission bits: the HOME is made read-only by a mount of its own.
            argv = ["unshare", "--mount", "--propagation", "private", "sh", "-c",
                    'mount --bind "$0" "$0" && mount -o remount,bind,ro "$0" "$0" && exec "$@"', world.home] + argv
        else:
            for folder, _, _ in os.walk(world.home):
                os.chmod(folder, 0o555)
    return subprocess.Popen(argv, env=world.env(), stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                            cwd=world.root)


def output_of(world, name):
    with open(os.path.join(world.root, name + ".out"), encoding="utf-8", errors="replace") as f:
        return f.read()


def stop(process):
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def wait_for(what, seconds, condition, process):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        if process.poll() is not None:
            raise Failed("quillhub ended (exit code %d) while waiting for %s" % (process.returncode, what))
        time.sleep(0.1)
    raise Failed("timed out after %d s waiting for %s" % (seconds, what))


def german_home_with_sample(program, prefix, world, timeout):
    """German stored as interface and scan language: the language list read (its default for German),
    the pages in German (the toast on connecting), and the simulated pen's German sample text."""
    world.store_german()
    process = start(program, world, "quillhub-german")
    try:
        wait_for("the language list's scan language for German ('get default config language:de-DE')", timeout,
                 lambda: "get default config language:de-DE" in world.log_text(), process)
        wait_for("the German toast 'Bluetooth verbunden' as the simulated pen connects", timeout,
                 lambda: "show toast:Bluetooth verbunden" in world.log_text(), process)
        wait_for("the simulated pen's German sample text in the text area's journal", timeout,
                 lambda: world.journal_holds(GERMAN_FIRST_LINE), process)
    finally:
        stop(process)
    text = world.log_text()
    cache = os.path.join(world.config, "cache.txt")
    check("get cache path:" + cache in text, "the settings were not read from %s" % cache)
    check(not os.path.exists(os.path.join(prefix, "bin", "cache.txt")), "cache.txt was written beside the program")
    with open(cache, encoding="utf-8") as f:
        settings = json.load(f)
    check(settings.get("keyLocal") == "de", "cache.txt lost German: %r" % settings)
    check(settings.get("keySelectLanguage") == "de-DE", "no default scan language de-DE stored: %r" % settings)
    check("init scan language: Deutsch, de-DE" in text, "the scan language German was not taken up")
    log("German pages, language list read, German sample text; cache.txt at " + cache)


def missing_config_home(program, prefix, world, timeout):
    process = start(program, world, "quillhub-no-xdg-config")
    try:
        wait_for("cache.txt under ~/.config/quillhub/quillhub", timeout,
                 lambda: os.path.isfile(os.path.join(world.home, ".config", "quillhub", "quillhub", "cache.txt")),
                 process)
        wait_for("the English sample text", timeout,
                 lambda: world.journal_holds("A pen that reads printed lines saves a great deal of typing."), process)
    finally:
        stop(process)
    check(not os.path.exists(os.path.join(prefix, "bin", "cache.txt")), "cache.txt was written beside the program")
    log("without XDG_CONFIG_HOME: cache.txt in ~/.config/quillhub/quillhub")


def read_only_home(program, prefix, world, timeout):
    """Nothing under HOME can be written: the program says where it could not write, and the text still
    reaches the text area (its log lines on standard output show it)."""
    process = start(program, world, "quillhub-read-only-home", read_only_home=True)
    try:
        wait_for("the English sample text in the text area (log line 'update text:[61] A pen that reads...')", timeout,
                 lambda: "] A pen that reads printed lines" in output_of(world, "quillhub-read-only-home"), process)
    finally:
        stop(process)
    out = output_of(world, "quillhub-read-only-home")
    failures = [line for line in out.splitlines() if "failed: " in line and world.home in line]
    check(failures, "no line says where writing failed:\n" + out[-2000:])
    # The window says it too: the text is not kept after the program closes.
    told = [line for line in out.splitlines() if "show toast:Cannot save the text in " + world.home in line]
    check(told, "the window did not say where the text cannot be kept:\n" + out[-2000:])
    check(not os.path.exists(os.path.join(prefix, "bin", "cache.txt")), "cache.txt was written beside the program")
    log("read-only HOME: the sample text arrived; it said: " + failures[0].strip() + "; shown: " + told[0].strip())


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--timeout", type=float, default=60)
    args = parser.parse_args()
    work = os.path.abspath(args.work)
    if os.path.isdir(work):
        shutil.rmtree(work)
    os.makedirs(work)
    prefix = os.path.join(work, "prefix")
    step = "install"
    try:
        install(os.path.abspath(args.build), prefix)
        step = "layout"
        program = check_layout(args.build, prefix)
        step = "German stored, in a prefix the user owns"
        german_home_with_sample(program, prefix, World(os.path.join(work, "german")), args.timeout)
        step = "no XDG_CONFIG_HOME"
        missing_config_home(program, prefix, World(os.path.join(work, "no-xdg"), config_home=False), args.timeout)
        step = "read-only HOME"
        read_only_home(program, prefix, World(os.path.join(work, "read-only"), config_home=False), args.timeout)
    except Failed as error:
        print("FAILED at step '%s': %s\n(the program's output and files are in %s)" % (step, error, work))
        return 1
    print("PASSED")
    return 0


if __name__ == "__main__":
    sys.exit(main())
