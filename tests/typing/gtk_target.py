#!/usr/bin/python3
"""A real application window for the typing tests: a GTK 3 text view that keys typed into it land in.

Usage: gtk_target.py <report file>

SIGUSR1 empties the text view. Prints its X window id on standard output once the window is mapped (on Wayland, where the
compositor gives a new window the focus, "wayland" once the text view has the keyboard focus), then writes the text view's
whole text (UTF-8) to <report file> after every change, through a temporary file and a rename, so
a reader never sees half a write. Ends on SIGTERM or when standard input closes.
"""

import os
import signal
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("GdkX11", "3.0")
from gi.repository import GdkX11, GLib, Gtk  # noqa: E402,F401  (GdkX11 gives windows their get_xid)


def main():
    report = sys.argv[1]
    window = Gtk.Window(title="typing target")
    window.set_default_size(640, 480)
    view = Gtk.TextView()
    # Wrapped: a long unbroken line of wide characters (2,000 Japanese ones are over 32,767 pixels)
    # would need a window wider than X allows, and the text view dies of it.
    view.set_wrap_mode(Gtk.WrapMode.CHAR)
    window.add(view)
    buffer = view.get_buffer()

    pending = []

    def write():
        pending.clear()
        text = buffer.get_text(buffer.get_start_iter(), buffer.get_end_iter(), True)
        partial = report + ".part"
        with open(partial, "w", encoding="utf-8") as out:
            out.write(text)
        os.replace(partial, report)
        return False

    def changed(*_):
        # Once the keys queued so far are handled: a file per key would slow the window down.
        if not pending:
            pending.append(True)
            GLib.idle_add(write, priority=GLib.PRIORITY_LOW)

    buffer.connect("changed", changed)
    write()
    # SIGUSR1 empties the text view (the benchmark starts each run on an empty one).
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGUSR1, lambda: buffer.set_text("") or True)

    announced = []

    def mapped(*_):
        view.grab_focus()
        gdk_window = window.get_window()
        if hasattr(gdk_window, "get_xid"):
            print(gdk_window.get_xid(), flush=True)  # the test gives it the focus

    def focused(*_):
        # On Wayland the compositor gives the new window the keyboard: ready once it has.
        if not announced and not hasattr(window.get_window(), "get_xid"):
            announced.append(True)
            print("wayland", flush=True)
        return False

    window.connect("map-event", mapped)
    view.connect("focus-in-event", focused)
    window.connect("destroy", Gtk.main_quit)
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, Gtk.main_quit)
    GLib.io_add_watch(sys.stdin, GLib.IO_HUP | GLib.IO_ERR, lambda *_: Gtk.main_quit())
    window.show_all()
    Gtk.main()


if __name__ == "__main__":
    main()
