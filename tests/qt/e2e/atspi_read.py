#!/usr/bin/python3
"""What a screen reader finds of the running program, through the session's accessibility bus.

    atspi_read.py PID tree          prints the main window's controls: ROLE<TAB>NAME<TAB>STATES
    atspi_read.py PID press NAME    runs the "press" action of the main window's control NAME
    atspi_read.py PID focused       prints the name of the main window's control with the focus
    atspi_read.py PID windows       prints the names of the program's windows and their children's
    atspi_read.py PID menu KEY [NAME]
                                    types KEY (xdotool) into the open popup menu and finds the menu
                                    as a reader does, from the focus event of the entry the key
                                    highlights; prints its entries, a submenu's indented
                                    (ROLE<TAB>NAME<TAB>STATES), then runs the action of entry NAME

Exit status 0, or 1 with a line on standard error when the program or the control is not found.
"""
import subprocess
import sys
import time

import pyatspi

MAIN_TITLE = "Talvaron Wireless Gaming Mouse"


def program(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for _ in range(50):
        for app in desktop:
            try:
                if app is not None and app.get_process_id() == pid:
                    return app
            except Exception:
                pass
        time.sleep(0.2)
    sys.exit("the program (pid %d) is not on the accessibility bus" % pid)


def windows(app):
    return [w for w in app if w is not None]


def main_window(app):
    for w in windows(app):
        if w.name == MAIN_TITLE and w.childCount > 0:
            return w
    sys.exit("no window named %r with controls; windows: %r" % (MAIN_TITLE, [w.name for w in windows(app)]))


def states(control):
    s = control.getState()
    out = []
    for name, state in (("checked", pyatspi.STATE_CHECKED), ("focused", pyatspi.STATE_FOCUSED),
                        ("enabled", pyatspi.STATE_ENABLED), ("pressed", pyatspi.STATE_PRESSED)):
        if s.contains(state):
            out.append(name)
    return " ".join(out)


def focused_entry(pid, key):
    """The menu entry that takes the focus when KEY is typed, as its focus event tells it."""
    from gi.repository import GLib
    found = []

    def on_focus(event):
        try:
            source = event.source
            if event.detail1 == 1 and source.get_process_id() == pid and source.getRole() in (
                    pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_CHECK_MENU_ITEM, pyatspi.ROLE_RADIO_MENU_ITEM, pyatspi.ROLE_MENU):
                found.append(source)
                pyatspi.Registry.stop()
        except Exception:
            pass

    def type_key():
        subprocess.run(["xdotool", "key", key], check=False)
        return False

    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
    GLib.timeout_add(300, type_key)
    GLib.timeout_add(5000, lambda: pyatspi.Registry.stop() or False)
    pyatspi.Registry.start()
    if not found:
        sys.exit("no menu entry took the focus when %s was typed" % key)
    return found[0]


def menu_of(entry):
    node = entry
    while node is not None and node.getRole() != pyatspi.ROLE_POPUP_MENU:
        node = node.parent
    if node is None:
        sys.exit("the focused entry %r is in no popup menu" % entry.name)
    return node


def entry_states(entry):
    s = entry.getState()
    out = []
    for name, state in (("checked", pyatspi.STATE_CHECKED), ("checkable", pyatspi.STATE_CHECKABLE),
                        ("enabled", pyatspi.STATE_ENABLED), ("focused", pyatspi.STATE_FOCUSED),
                        ("submenu", pyatspi.STATE_HAS_POPUP)):
        if s.contains(state):
            out.append(name)
    return " ".join(out)


def entries(parent, depth=0):
    for e in parent:
        if e is None:
            continue
        yield depth, e
        if e.childCount > 0:
            yield from entries(e, depth + 1)


def find(window, name):
    for c in window:
        if c is not None and c.name == name:
            return c
    sys.exit("the main window has no control named %r" % name)


def main():
    pid, verb = int(sys.argv[1]), sys.argv[2]
    app = program(pid)
    if verb == "tree":
        for c in main_window(app):
            value = ""
            try:
                value = "value=%g" % c.queryValue().currentValue
            except NotImplementedError:
                pass
            print("%s\t%s\t%s\t%s" % (c.getRoleName(), c.name, states(c), value))
    elif verb == "press":
        control = find(main_window(app), sys.argv[3])
        action = control.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        if "Press" not in names and "press" not in names:
            sys.exit("%r offers no press action: %r" % (sys.argv[3], names))
        action.doAction(names.index("Press") if "Press" in names else names.index("press"))
    elif verb == "focused":
        for c in main_window(app):
            if c is not None and c.getState().contains(pyatspi.STATE_FOCUSED):
                print(c.name)
    elif verb == "windows":
        for w in windows(app):
            print("%s: %s" % (w.name, ", ".join("%s %s" % (c.getRoleName(), c.name) for c in w if c is not None)))
    elif verb == "menu":
        entry = focused_entry(pid, sys.argv[3])
        menu = menu_of(entry)
        print("%s\t%s\t%d entries" % (menu.getRoleName(), menu.name, menu.childCount))
        for depth, e in entries(menu):
            print("%s%s\t%s\t%s" % ("  " * depth, e.getRoleName(), e.name, entry_states(e)))
        if len(sys.argv) > 4:
            for _, e in entries(menu):
                if e.name == sys.argv[4]:
                    action = e.queryAction()
                    if action.nActions < 1:
                        sys.exit("the entry %r offers no action" % sys.argv[4])
                    action.doAction(0)
                    return
            sys.exit("the open menu has no entry %r" % sys.argv[4])
    else:
        sys.exit("unknown verb %r" % verb)


if __name__ == "__main__":
    main()
