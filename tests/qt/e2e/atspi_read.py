#!/usr/bin/python3
"""What a screen reader finds of the running program, through the session's accessibility bus.

    atspi_read.py PID tree          prints the main window's controls: ROLE<TAB>NAME<TAB>STATES
    atspi_read.py PID press NAME    runs the "press" action of the main window's control NAME
    atspi_read.py PID focused       prints the name of the main window's control with the focus
    atspi_read.py PID windows       prints the names of the program's windows and their children's

Exit status 0, or 1 with a line on standard error when the program or the control is not found.
"""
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
    else:
        sys.exit("unknown verb %r" % verb)


if __name__ == "__main__":
    main()
