#!/usr/bin/python3
"""What the accessibility bus of the session in DBUS_SESSION_BUS_ADDRESS shows, as JSON.

    atspi_probe.py windows               every application's top-level windows
    atspi_probe.py fields TITLE          the texts of the window captioned TITLE, by accessible name
    atspi_probe.py press TITLE BUTTON    presses the button named BUTTON in the window TITLE
    atspi_probe.py tree TITLE            roles and names in the window TITLE (to see what it offers)
"""
import json
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def top_levels():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is None:
            continue
        try:
            count = app.get_child_count()
        except Exception:
            continue
        for j in range(count):
            try:
                w = app.get_child_at_index(j)
                yield app.get_name(), w
            except Exception:
                continue


def walk(node, depth=0):
    if node is None or depth > 40:
        return
    yield node
    try:
        count = node.get_child_count()
    except Exception:
        return
    for i in range(count):
        try:
            yield from walk(node.get_child_at_index(i), depth + 1)
        except Exception:
            continue


def window(title):
    for _, w in top_levels():
        try:
            if w.get_name() == title:
                return w
        except Exception:
            continue
    return None


def main():
    what = sys.argv[1]
    if what == "windows":
        out = []
        for app, w in top_levels():
            try:
                states = w.get_state_set()
                out.append({"app": app, "name": w.get_name(), "role": w.get_role_name(),
                            "active": states.contains(Atspi.StateType.ACTIVE),
                            "showing": states.contains(Atspi.StateType.SHOWING)})
            except Exception:
                continue
        print(json.dumps(out))
    elif what == "fields":
        w = window(sys.argv[2])
        if w is None:
            print("null")
            return
        fields = []
        for node in walk(w):
            try:
                role = node.get_role()
                if role in (Atspi.Role.TEXT, Atspi.Role.ENTRY, Atspi.Role.PASSWORD_TEXT):
                    text = node.get_text_iface()
                    value = text.get_text(0, text.get_character_count()) if text else ""
                    fields.append({"name": node.get_name(), "text": value})
            except Exception:
                continue
        print(json.dumps(fields))
    elif what == "tree":
        w = window(sys.argv[2])
        print(json.dumps([[n.get_role_name(), n.get_name()] for n in walk(w)] if w else None))
    elif what == "press":
        w = window(sys.argv[2])
        for node in walk(w) if w else []:
            try:
                if node.get_role() == Atspi.Role.PUSH_BUTTON and node.get_name() == sys.argv[3]:
                    action = node.get_action_iface()
                    action.do_action(0)
                    print("true")
                    return
            except Exception:
                continue
        print("false")


if __name__ == "__main__":
    main()
