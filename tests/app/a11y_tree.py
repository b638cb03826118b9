#!/usr/bin/env python3
"""Reads a running inkrider's accessible tree from the accessibility bus, as a screen reader does.

Run inside a session bus of its own (dbus-run-session). Starts a private X server, the program
on it, and drives it only through the bus: reads the tree at start, presses "Select All" and
"Submit" and reads it while the run waits on its directory, presses "Stop" and reads it once
the run has ended. Writes the three readings as JSON to the file --out names (the bus's own
services write to stdout).

Exit codes: 0 read; 77 the display or the accessibility bus cannot start here (the caller
skips); anything else is a failure, explained on stderr.
"""
import argparse
import json
import os
import select
import signal
import subprocess
import sys
import time

SKIP = 77


def fail(message, code=1):
    print(message, file=sys.stderr)
    sys.exit(code)


def start_display():
    """A private X server on a display number it picks itself, so parallel runs never clash.
    Returns the server, its display and the pipe it reported on: the pipe stays open while the
    server runs, since the server ends when it cannot write all of its report."""
    read_end, write_end = os.pipe()
    try:
        server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
             "-nolisten", "tcp"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    except OSError as error:
        fail("Xvfb cannot start: %s" % error, SKIP)
    os.close(write_end)
    report = b""
    deadline = time.monotonic() + 15
    while not report.endswith(b"\n") and time.monotonic() < deadline:
        ready, _, _ = select.select([read_end], [], [], max(0, deadline - time.monotonic()))
        chunk = os.read(read_end, 16) if ready else b""
        if not chunk:
            break
        report += chunk
    if not report.endswith(b"\n"):
        server.kill()
        fail("Xvfb did not report a display within 15 s", SKIP)
    return server, ":" + report.decode().strip(), read_end


def accessibility_bus():
    """The desktop of the accessibility bus, activated on the session bus."""
    probe = subprocess.run(
        ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
         "org.a11y.Bus.GetAddress"], capture_output=True, text=True, timeout=20)
    if probe.returncode != 0:
        fail("the accessibility bus does not start: %s" % probe.stderr.strip(), SKIP)
    try:
        import pyatspi
    except ImportError as error:
        fail("python3-pyatspi is missing (./dev test installs it): %s" % error, 3)
    return pyatspi, pyatspi.Registry.getDesktop(0)


def find_application(desktop, name, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name.lower() == name.lower() and app.childCount > 0:
                return app
        time.sleep(0.2)
    return None


def read_node(pyatspi, node, depth=0):
    entry = {
        "role": node.getRoleName(),
        "name": node.name or "",
        "description": node.description or "",
        "states": sorted(pyatspi.stateToString(s) for s in node.getState().getStates()),
        "labelledBy": [],
        "children": [],
    }
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            for t in range(relation.getNTargets()):
                target = relation.getTarget(t)
                if target is not None:
                    entry["labelledBy"].append(target.name or "")
    if depth < 30:
        for i in range(node.childCount):
            child = node.getChildAtIndex(i)
            if child is not None:
                entry["children"].append(read_node(pyatspi, child, depth + 1))
    return entry


def find(pyatspi, node, role, name, key="name"):
    """The first node of that role whose name (or whose key, such as "description") is name."""
    if node.getRoleName() == role and getattr(node, key) == name:
        return node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            found = find(pyatspi, child, role, name, key)
            if found is not None:
                return found
    return None


def press(pyatspi, app, name):
    button = find(pyatspi, app, "push button", name)
    if button is None:
        fail("no button named %r on the bus" % name)
    action = button.queryAction()
    for i in range(action.nActions):
        if action.getName(i).lower() == "press":
            action.doAction(i)
            return
    fail("button %r offers no press action" % name)


def wait_for_text(pyatspi, app, description, seconds):
    """The name (what a screen reader speaks) of the label described as description, once it
    shows some text."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        label = find(pyatspi, app, "label", description, "description")
        if label is not None and label.name:
            return label.name
        time.sleep(0.2)
    fail("the label %r showed no text within %d s" % (description, seconds))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()

    server, display, report = start_display()
    program = None
    try:
        pyatspi, desktop = accessibility_bus()
        env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb",
                   QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        with open(args.log, "wb") as log:
            program = subprocess.Popen([args.program], env=env, stdout=log, stderr=log)
        app = find_application(desktop, "Inkrider", 120)
        if app is None:
            state = program.poll()
            fail("the program did not appear on the accessibility bus within 120 s (%s)" %
                 ("still running" if state is None else "exit code %d" % state))
        time.sleep(1)  # the window's first layout and show
        readings = {"start": read_node(pyatspi, app)}
        press(pyatspi, app, "Select All")
        press(pyatspi, app, "Submit")
        wait_for_text(pyatspi, app, "Pending items", 30)
        readings["running"] = read_node(pyatspi, app)
        press(pyatspi, app, "Stop")
        wait_for_text(pyatspi, app, "Status", 30)
        readings["stopped"] = read_node(pyatspi, app)
        with open(args.out, "w") as out:
            json.dump(readings, out)
    finally:
        if program is not None:
            program.send_signal(signal.SIGTERM)
            try:
                program.wait(15)
            except subprocess.TimeoutExpired:
                program.kill()
                program.wait()
        server.terminate()
        server.wait()
        os.close(report)


if __name__ == "__main__":
    main()
