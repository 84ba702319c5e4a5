#!/usr/bin/env python3
"""Checks that App's folders include each other one way only, from the bottom up,
and that the layers around App keep their edges.

    python3 scripts/check_layers.py        (exit code 1 and one line per fault)

A folder may include its own files and any folder of a lower layer; folders of one
layer do not include each other. ui/ never reaches a platform facility except
through the plug-in interfaces, and host/ and plugins/ never include ui/.
"""
import pathlib
import re
import sys

# Lowest first. The shell (ui/main.cpp, ui/my_app.*) sits above every folder.
LAYERS = [
    ["base"],
    ["log"],
    ["pdf"],
    ["storage"],
    ["settings"],
    ["spelling"],
    ["provider", "theme"],
    ["l10n"],
    ["widgets"],
    ["languages", "journal"],
    ["link", "speech"],
    ["typing"],
    ["page"],
]
SHELL = len(LAYERS)
RANK = {folder: rank for rank, folders in enumerate(LAYERS) for folder in folders}
# Platform facilities App reaches only through plug-ins.
PLATFORM_HEADERS = re.compile(
    r"#include\s*<(QtBluetooth/|QBluetooth|QLowEnergy|QtTextToSpeech/|QTextToSpeech|QDesktopServices|"
    r"QStandardPaths|libspeechd|speech-dispatcher/)")
INCLUDE = re.compile(r'#include\s*"([^"]+)"')


def folder_of(path: pathlib.PurePosixPath) -> str:
    """'ui/widgets/text_area/x.h' -> 'widgets'; files directly in ui/ are the shell."""
    parts = path.parts
    return parts[1] if len(parts) > 2 else ""


def rank_of(folder: str) -> int:
    return SHELL if folder == "" else RANK.get(folder, -1)


def main() -> int:
    root = pathlib.Path(__file__).resolve().parent.parent
    faults = []
    for file in sorted(root.glob("ui/**/*")):
        if file.suffix not in (".h", ".cpp"):
            continue
        relative = pathlib.PurePosixPath(file.relative_to(root).as_posix())
        folder = folder_of(relative)
        rank = rank_of(folder)
        if rank < 0:
            faults.append(f"{relative}: folder ui/{folder}/ has no layer in scripts/check_layers.py")
            continue
        text = file.read_text(encoding="utf-8")
        for number, line in enumerate(text.splitlines(), 1):
            if PLATFORM_HEADERS.search(line):
                faults.append(f"{relative}:{number}: a platform facility outside the plug-ins: {line.strip()}")
            match = INCLUDE.search(line)
            if not match or not match.group(1).startswith("ui/"):
                continue
            target = pathlib.PurePosixPath(match.group(1))
            target_folder = folder_of(target)
            if target_folder == folder:
                continue
            target_rank = rank_of(target_folder)
            if target_rank >= rank:
                faults.append(f"{relative}:{number}: ui/{folder or '(shell)'} includes {target} "
                              f"(layer {target_rank} is not below {rank})")
    for deliverable in ("host", "plugins", "runtime"):
        for file in sorted(root.glob(f"{deliverable}/**/*")):
            if file.suffix not in (".h", ".cpp"):
                continue
            for number, line in enumerate(file.read_text(encoding="utf-8").splitlines(), 1):
                match = INCLUDE.search(line)
                if match and match.group(1).startswith("ui/"):
                    faults.append(f"{file.relative_to(root)}:{number}: {deliverable}/ includes App: {line.strip()}")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
