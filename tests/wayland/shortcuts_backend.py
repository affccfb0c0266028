#!/usr/bin/python3
"""A GlobalShortcuts backend of xdg-desktop-portal for the tests.

It records every bind request and signals Activated when the test asks, through the
org.pinlet.TestPortal interface on the same object. After SetRefuse(true) it answers every new
session with "cancelled", as a desktop whose user said no.
"""
import json

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

NAME = "org.pinlet.TestPortal"
IMPL = "org.freedesktop.impl.portal.GlobalShortcuts"
TEST = "org.pinlet.TestPortal"


class Session(dbus.service.Object):
    def __init__(self, bus, path, portal):
        super().__init__(bus, path)
        self.path = path
        self.portal = portal

    @dbus.service.method("org.freedesktop.impl.portal.Session", in_signature="", out_signature="")
    def Close(self):
        self.portal.sessions.pop(self.path, None)
        self.portal.closed.append(self.path)
        self.remove_from_connection()


class Portal(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/org/freedesktop/portal/desktop")
        self.bus = bus
        self.sessions = {}  # path -> list of shortcut ids bound
        self.binds = []
        self.closed = []
        self.app_ids = []  # as the frontend named each session's program
        self.refuse = False

    @dbus.service.method(IMPL, in_signature="oosa{sv}", out_signature="ua{sv}")
    def CreateSession(self, handle, session_handle, app_id, options):
        if self.refuse:
            return dbus.UInt32(1), {}
        self.app_ids.append(str(app_id))
        self.sessions[str(session_handle)] = Session(self.bus, session_handle, self)
        return dbus.UInt32(0), {"session_handle": dbus.String(session_handle)}

    @dbus.service.method(IMPL, in_signature="ooa(sa{sv})sa{sv}", out_signature="ua{sv}")
    def BindShortcuts(self, handle, session_handle, shortcuts, parent_window, options):
        bound = []
        for sid, props in shortcuts:
            self.binds.append({"session": str(session_handle), "id": str(sid),
                               "description": str(props.get("description", "")),
                               "preferred_trigger": str(props.get("preferred_trigger", ""))})
            bound.append(dbus.Struct((sid, {"description": props.get("description", ""),
                                            "trigger_description": dbus.String("Ctrl+Alt+D")}),
                                     signature="sa{sv}"))
        return dbus.UInt32(0), {"shortcuts": dbus.Array(bound, signature="(sa{sv})")}

    @dbus.service.method(IMPL, in_signature="oo", out_signature="ua{sv}")
    def ListShortcuts(self, handle, session_handle):
        return dbus.UInt32(0), {"shortcuts": dbus.Array([], signature="(sa{sv})")}

    @dbus.service.signal(IMPL, signature="osta{sv}")
    def Activated(self, session_handle, shortcut_id, timestamp, options):
        pass

    @dbus.service.signal(IMPL, signature="osta{sv}")
    def Deactivated(self, session_handle, shortcut_id, timestamp, options):
        pass

    # What the test sees and does.
    @dbus.service.method(TEST, in_signature="", out_signature="s")
    def State(self):
        return json.dumps({"binds": self.binds, "open": sorted(self.sessions), "closed": self.closed,
                           "app_ids": self.app_ids})

    @dbus.service.method(TEST, in_signature="b", out_signature="")
    def SetRefuse(self, refuse):
        self.refuse = bool(refuse)

    @dbus.service.method(TEST, in_signature="os", out_signature="")
    def ActivateSession(self, session_handle, shortcut_id):
        self.Activated(session_handle, shortcut_id, dbus.UInt64(0), {})

    @dbus.service.method(TEST, in_signature="s", out_signature="u")
    def Activate(self, shortcut_id):
        for path in list(self.sessions):
            self.Activated(dbus.ObjectPath(path), shortcut_id, dbus.UInt64(0), {})
            self.Deactivated(dbus.ObjectPath(path), shortcut_id, dbus.UInt64(0), {})
        return dbus.UInt32(len(self.sessions))


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    portal = Portal(bus)
    bus.request_name(NAME)
    print("ready", flush=True)
    GLib.MainLoop().run()
    del portal


if __name__ == "__main__":
    main()
