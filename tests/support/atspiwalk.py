#!/usr/bin/python3
"""What a screen reader sees of a running program, through AT-SPI.

usage: atspiwalk.py walk PID      every object of the program's windows, one
                                  JSON object a line, parents before children
       atspiwalk.py listen PID    prints "listening", then each alert that
                                  shows ("object:state-changed:showing"), and
                                  ends after the first or after 20 seconds

Needs Debian's python3-gi and gir1.2-atspi-2.0 and the session's
accessibility bus (at-spi2-core).
"""
import json
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

STATES = {
    "showing": Atspi.StateType.SHOWING,
    "focusable": Atspi.StateType.FOCUSABLE,
    "focused": Atspi.StateType.FOCUSED,
    "checked": Atspi.StateType.CHECKED,
}


def application_of(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def find_application(pid, seconds=20):
    """The program's accessible application: at once where it is on the
    bus already, else as the registry announces it, within `seconds`."""
    found = application_of(pid)
    if found is not None:
        return found
    loop = GLib.MainLoop()
    result = []

    def added(event):
        app = application_of(pid)
        if app is not None:
            result.append(app)
            loop.quit()

    listener = Atspi.EventListener.new(added)
    listener.register("object:children-changed:add")
    GLib.timeout_add_seconds(seconds, loop.quit)
    # Registered between the first look and the listener: looked for again.
    GLib.idle_add(lambda: added(None) and False)
    loop.run()
    listener.deregister("object:children-changed:add")
    return result[0] if result else None


def describe(node, path):
    out = {"path": path, "role": node.get_role_name(), "name": node.get_name() or "",
           "description": node.get_description() or ""}
    states = node.get_state_set()
    for key, state in STATES.items():
        out[key] = states.contains(state)
    if "Value" in node.get_interfaces():
        out["value"] = Atspi.Value.get_current_value(node)
        out["minimum"] = Atspi.Value.get_minimum_value(node)
        out["maximum"] = Atspi.Value.get_maximum_value(node)
    return out


def walk(node, path):
    try:
        here = describe(node, path)
    except GLib.Error as error:
        print(json.dumps({"path": path, "error": str(error)}))
        return
    print(json.dumps(here, ensure_ascii=False))
    step = path + [here["name"] or here["role"]]
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            walk(child, step)


def listen(pid):
    loop = GLib.MainLoop()

    def shown(event):
        source = event.source
        try:
            if source.get_process_id() != pid or not event.detail1:
                return
            if source.get_role() != Atspi.Role.ALERT:
                return
            print(json.dumps({"role": source.get_role_name(), "name": source.get_name()}, ensure_ascii=False),
                  flush=True)
            loop.quit()
        except GLib.Error:
            pass

    listener = Atspi.EventListener.new(shown)
    listener.register("object:state-changed:showing")
    GLib.timeout_add_seconds(20, loop.quit)
    print("listening", flush=True)
    loop.run()


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("walk", "listen"):
        print(__doc__, file=sys.stderr)
        return 2
    pid = int(sys.argv[2])
    app = find_application(pid)
    if app is None:
        print("no accessible application with process %d on the bus" % pid, file=sys.stderr)
        return 3
    if sys.argv[1] == "walk":
        walk(app, [])
    else:
        listen(pid)
    return 0


if __name__ == "__main__":
    sys.exit(main())
