#!/usr/bin/python3
"""A stand-in for the desktop portal's RemoteDesktop (xdg-desktop-portal) on a private session bus.

Usage: fake_portal.py      (with DBUS_SESSION_BUS_ADDRESS set to the private bus)

Owns org.freedesktop.portal.Desktop and serves /org/freedesktop/portal/desktop as Debian 12's
portal does for a keyboard-only session: CreateSession, SelectDevices and Start answer through
org.freedesktop.portal.Request::Response on the request path the caller's handle_token names,
Start with the user's consent (granted, refused, or never given: the dialog left open), and
NotifyKeyboardKeysym records each key. The version property is 1 unless set; from version 2 on,
Start hands out a restore token and SelectDevices records the one it is given.

The test drives it through org.quillhub.PortalStandIn1 on the same object:
SetConsent("grant" | "refuse" | "never"), SetVersion(u), Keysyms() -> a(iu), Events() -> as,
CloseSessions() (the user stops sharing in the desktop's menu: Session::Closed), Clear().
"""

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

BUS_NAME = "org.freedesktop.portal.Desktop"
PATH = "/org/freedesktop/portal/desktop"
REMOTE = "org.freedesktop.portal.RemoteDesktop"
CONTROL = "org.quillhub.PortalStandIn1"


def sender_part(sender):
    return sender[1:].replace(".", "_")


class Request(dbus.service.Object):
    @dbus.service.signal("org.freedesktop.portal.Request", signature="ua{sv}")
    def Response(self, response, results):
        pass

    @dbus.service.method("org.freedesktop.portal.Request")
    def Close(self):
        self.remove_from_connection()


class Session(dbus.service.Object):
    def __init__(self, portal, connection, path):
        super().__init__(connection, path)
        self.portal = portal
        self.path = path
        self.started = False

    @dbus.service.signal("org.freedesktop.portal.Session", signature="a{sv}")
    def Closed(self, details):
        pass

    @dbus.service.method("org.freedesktop.portal.Session")
    def Close(self):
        self.portal.events.append("Close")
        self.portal.sessions.pop(self.path, None)
        self.remove_from_connection()


class Portal(dbus.service.Object):
    def __init__(self, connection):
        super().__init__(connection, PATH)
        self.consent = "grant"
        self.version = 1
        self.sessions = {}
        self.events = []
        self.keys = []
        self.tokens = 0

    def request(self, sender, options, answer):
        path = "/org/freedesktop/portal/desktop/request/%s/%s" % (sender_part(sender),
                                                                   options.get("handle_token", "t"))
        request = Request(self.connection, path)

        def respond():
            outcome = answer()
            if outcome is not None:
                request.Response(dbus.UInt32(outcome[0]), dbus.Dictionary(outcome[1], signature="sv"))
            request.remove_from_connection()
            return False

        # After the method's reply, as the real portal answers once the user has.
        GLib.timeout_add(5, respond)
        return dbus.ObjectPath(path)

    @dbus.service.method("org.freedesktop.DBus.Properties", in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        if interface == REMOTE and name == "version":
            return dbus.UInt32(self.version)
        raise dbus.exceptions.DBusException("no such property", name="org.freedesktop.DBus.Error.UnknownProperty")

    @dbus.service.method(REMOTE, in_signature="a{sv}", out_signature="o", sender_keyword="sender")
    def CreateSession(self, options, sender=None):
        self.events.append("CreateSession")
        path = "/org/freedesktop/portal/desktop/session/%s/%s" % (sender_part(sender),
                                                                   options.get("session_handle_token", "s"))
        self.sessions[path] = Session(self, self.connection, path)
        return self.request(sender, options, lambda: (0, {"session_handle": dbus.String(path)}))

    @dbus.service.method(REMOTE, in_signature="oa{sv}", out_signature="o", sender_keyword="sender")
    def SelectDevices(self, session, options, sender=None):
        entry = "SelectDevices types=%d" % int(options.get("types", 0))
        if "persist_mode" in options:
            entry += " persist=%d" % int(options["persist_mode"])
        if "restore_token" in options:
            entry += " restore=%s" % str(options["restore_token"])
        self.events.append(entry)
        return self.request(sender, options, lambda: (0, {}))

    @dbus.service.method(REMOTE, in_signature="osa{sv}", out_signature="o", sender_keyword="sender")
    def Start(self, session, parent_window, options, sender=None):
        self.events.append("Start")

        def answer():
            if self.consent == "never":
                return None
            if self.consent == "refuse":
                return (1, {})
            self.sessions[str(session)].started = True
            results = {"devices": dbus.UInt32(1)}
            if self.version >= 2:
                self.tokens += 1
                results["restore_token"] = dbus.String("token%d" % self.tokens)
            return (0, results)

        return self.request(sender, options, answer)

    @dbus.service.method(REMOTE, in_signature="oa{sv}iu")
    def NotifyKeyboardKeysym(self, session, options, keysym, state):
        found = self.sessions.get(str(session))
        if found is None or not found.started:
            raise dbus.exceptions.DBusException("session not started", name="org.freedesktop.DBus.Error.AccessDenied")
        self.keys.append((int(keysym), int(state)))

    @dbus.service.method(CONTROL, in_signature="s")
    def SetConsent(self, consent):
        self.consent = str(consent)

    @dbus.service.method(CONTROL, in_signature="u")
    def SetVersion(self, version):
        self.version = int(version)

    @dbus.service.method(CONTROL, out_signature="a(iu)")
    def Keysyms(self):
        return dbus.Array([dbus.Struct((dbus.Int32(k), dbus.UInt32(s))) for k, s in self.keys], signature="(iu)")

    @dbus.service.method(CONTROL, out_signature="as")
    def Events(self):
        return dbus.Array(self.events, signature="s")

    @dbus.service.method(CONTROL)
    def CloseSessions(self):
        for session in list(self.sessions.values()):
            session.Closed(dbus.Dictionary({}, signature="sv"))
            session.remove_from_connection()
        self.sessions.clear()

    @dbus.service.method(CONTROL)
    def Clear(self):
        self.keys = []
        self.events = []


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    portal = Portal(bus)
    name = dbus.service.BusName(BUS_NAME, bus)
    loop = GLib.MainLoop()
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, 15, loop.quit)
    loop.run()
    del name, portal


if __name__ == "__main__":
    main()
