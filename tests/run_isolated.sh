#!/usr/bin/env bash
# Runs one test program in a world of its own: a fresh HOME with its own XDG
# folders (so the documents folder, settings and caches start empty), the
# offscreen platform, and no display or session bus from the caller.
set -u
world=$(mktemp -d "${TMPDIR:-/tmp}/quillhub-test.XXXXXX")
trap 'chmod -R u+w "$world" 2>/dev/null; rm -rf "$world"' EXIT
mkdir -p "$world/home/Documents" "$world/runtime" "$world/config" "$world/data" "$world/cache"
chmod 700 "$world/runtime"
export HOME="$world/home"
export XDG_CONFIG_HOME="$world/config" XDG_DATA_HOME="$world/data" XDG_CACHE_HOME="$world/cache"
export XDG_RUNTIME_DIR="$world/runtime" XDG_DOCUMENTS_DIR="$world/home/Documents"
export QUILLHUB_TEST_WORLD="$world"
export QT_QPA_PLATFORM="${QUILLHUB_TEST_PLATFORM:-offscreen}"
export LANG=C.UTF-8 LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS SESSION_MANAGER
# QCoro frames left suspended at exit are real leaks in our code, but Qt's own
# one-time allocations (fontconfig, D-Bus) are not: see lsan.supp.
export LSAN_OPTIONS="suppressions=$(dirname "$0")/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# libspeechd parses the 13,362-voice list with strstr() from each line to the end of the reply:
# AddressSanitizer's strstr check measures the whole rest every time, which turns seconds into
# an hour. Its other checks stay.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:intercept_strstr=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
"$@"
