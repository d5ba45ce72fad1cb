#!/usr/bin/python3
"""The calculator as a screen reader sees it, through AT-SPI.

Starts the program (a copy in a temporary folder, which then holds its settings and
tape) with its accessibility bridge on, walks the calculator window with the Tab key
alone, presses 1 2 + 3 = through the buttons' actions, opens the special functions menu
and each dialog, and fails when a control has no accessible name, when Tab does not reach
every control that can take the focus, when the tape's lines are not read as their text,
or when the value display is not read as the value it shows.

Run under an X server and a D-Bus session of its own, as ctest does:
  tests/support/with-xserver.sh dbus-run-session -- /usr/bin/python3 \
    tests/calculator/a11y_check.py build/app/numora
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import GLib

# Roles a user acts on or reads: each needs a name.
NAMED_ROLES = {
    "push button", "toggle button", "check box", "radio button", "combo box",
    "spin button", "text", "list", "page tab", "menu item", "slider", "table",
}

failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message)


def pump():
    # Lets the AT-SPI client take in what the program announced (new windows, names).
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def wait_for(find, what, timeout=15):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        pump()
        found = find()
        if found:
            return found
        time.sleep(0.1)
    raise RuntimeError("timed out waiting for " + what)


def children(node):
    try:
        return [node.getChildAtIndex(i) for i in range(node.childCount)]
    except Exception:
        return []


def walk(node, path=()):
    """Every node below node (node included) with the names of its ancestors."""
    try:
        role, name = node.getRoleName(), node.name or ""
    except Exception:
        return
    yield node, role, name, path
    for child in children(node):
        if child is not None:
            yield from walk(child, path + (f"{role} {name!r}",))


def text_of(node):
    try:
        return node.queryText().getText(0, -1)
    except Exception:
        return None


def labelled(node):
    try:
        return any(r.getRelationType() == pyatspi.RELATION_LABELLED_BY
                   for r in node.getRelationSet())
    except Exception:
        return False


def showing(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def check_names(top, where):
    """Fails on every shown control below top that a screen reader would call by its role."""
    count = 0
    for node, role, name, path in walk(top):
        if not showing(node):
            continue
        count += 1
        if name.strip():
            continue
        if role in ("text", "spin button") and labelled(node):
            continue  # read with its label
        if role in NAMED_ROLES or (role == "label" and (text_of(node) or "").strip()):
            fail(f"{where}: {role} without a name under {' / '.join(path[-3:])}")
    print(f"{where}: {count} shown nodes checked")
    return count


def state(node, which):
    try:
        return node.getState().contains(which)
    except Exception:
        return False


def key_of(node):
    """A control told apart from others of the same role and name by its place."""
    try:
        box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return (node.getRoleName(), node.name or "", box.x, box.y)
    except Exception:
        return None


MENU_ROLES = {"menu", "menu item", "menu bar", "separator", "popup menu"}


def focused_control(top):
    # The tape list's current line says "focused" whether the list has the focus or not:
    # it counts only when no other control has the focus.
    line = None
    for node, role, name, _ in walk(top):
        if state(node, pyatspi.STATE_FOCUSED) and role not in MENU_ROLES:
            if role != "list item":
                return node
            line = line or node.parent
    return line


def tab_walk(main_window, program_window_name):
    """Presses Tab until the focus comes round again; every focusable control must be
    reached, each with a name."""
    wanted = {}
    for node, role, name, _ in walk(main_window):
        if role in MENU_ROLES or role == "list item":
            continue
        # Panels take the focus on a click (so that keys reach the window), not by Tab.
        if showing(node) and state(node, pyatspi.STATE_FOCUSABLE) and role not in ("frame",
                                                                                     "filler"):
            wanted[key_of(node)] = (role, name)
    subprocess.run(["xdotool", "search", "--name", "^" + program_window_name + "$",
                    "windowfocus", "--sync"], check=False)
    reached = []
    for _ in range(len(wanted) + 10):
        subprocess.run(["xdotool", "key", "Tab"], check=True)
        time.sleep(0.05)
        pump()
        node = None
        for _ in range(20):
            node = focused_control(main_window)
            if node is not None and (not reached or key_of(node) != reached[-1]):
                break
            time.sleep(0.05)
            pump()
        if node is None:
            fail("Tab left no control of the calculator window focused")
            break
        key = key_of(node)
        if reached and key == reached[0] and len(reached) > 1:
            break
        reached.append(key)
        if os.environ.get("A11Y_DEBUG"):
            print("tab:", key)
        if not (node.name or "").strip():
            fail(f"Tab reached a {node.getRoleName()} without a name")
    missed = [wanted[k] for k in wanted if k not in reached]
    for role, name in missed:
        fail(f"Tab never reaches the {role} {name!r}")
    print(f"Tab walk: {len(reached)} controls reached, {len(wanted)} focusable shown")


def find(top, role, name):
    for node, r, n, _ in walk(top):
        if r == role and n == name:
            return node
    return None


def press(node):
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i).lower() in ("press", "click"):
            action.doAction(i)
            return
    raise RuntimeError(f"{node.name!r} has no press action")


def click(node):
    """A mouse click in the middle of node: its action would wait for a modal dialog."""
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", "--sync", str(box.x + box.width // 2),
                    str(box.y + box.height // 2), "click", "1"], check=True)


def window(app, name):
    for child in children(app):
        try:
            if child is not None and child.name == name:
                return child
        except Exception:
            pass
    return None


def tape_lines(main):
    tape = find(main, "list", "Paper Trail")
    if tape is None:
        return None
    return [(item.name, text_of(item)) for item in children(tape)]


def main():
    if len(sys.argv) != 2:
        print("usage: a11y_check.py PATH/TO/numora", file=sys.stderr)
        return 2
    folder = tempfile.mkdtemp(prefix="numora-a11y-")
    # The program keeps its files beside itself when it can: a copy keeps them here.
    program = shutil.copy(sys.argv[1], os.path.join(folder, "numora"))
    bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1",
               NUMORA_SILENT="1", LC_ALL="C.UTF-8")
    env.pop("QT_QPA_PLATFORM", None)
    calc = None
    try:
        time.sleep(0.5)
        calc = subprocess.Popen([program], env=env, cwd=folder)
        desktop = pyatspi.Registry.getDesktop(0)

        def app():
            if calc.poll() is not None:
                raise RuntimeError(f"the program ended at start with status {calc.returncode}")
            for a in children(desktop):
                try:
                    if a is not None and a.name == "numora":
                        return a
                except Exception:
                    pass
            return None

        numora = wait_for(app, "the program on the accessibility bus")
        main_window = wait_for(lambda: window(numora, "Numora Pro"), "the calculator window")
        wait_for(lambda: find(main_window, "push button", "="), "the calculator's buttons")
        check_names(main_window, "calculator window")
        tab_walk(main_window, "Numora Pro")

        # 12 + 3 = through the buttons, as a screen reader user presses them.
        for caption in ("1", "2", "+", "3", "="):
            button = find(main_window, "push button", caption)
            if button is None:
                raise RuntimeError(f"no button {caption!r}")
            press(button)
            time.sleep(0.3)
        expected = ["12.00", "+", "3.00", "=", "15.00"]
        try:
            lines = wait_for(lambda: (lambda t: t if t and [n for n, _ in t][-5:] == expected
                                      else None)(tape_lines(main_window)),
                             "the tape to show 12 + 3 = 15")
        except RuntimeError:
            lines = tape_lines(main_window) or []
            fail(f"tape lines read as {[n for n, _ in lines][-5:]}, expected {expected}")
        for name, text in lines:
            if text is not None and text != name:
                fail(f"tape line {text!r} is read as {name!r}")
        try:
            wait_for(lambda: find(main_window, "label", "15.00"), "the value display")
        except RuntimeError:
            fail("the value display is not read as its value 15.00")

        # Each dialog, closed by its own button.
        dialogs = [("Set Program Options", "Numora Options", "Cancel"),
                   ("Add Comment", "Comments", "Cancel"),
                   ("Info about Numora", "About Numora", "Cool!")]
        for button, title, close in dialogs:
            click(find(main_window, "push button", button))
            dialog = wait_for(lambda: window(numora, title), f"the dialog {title!r}")
            wait_for(lambda: find(dialog, "push button", close), f"{title!r} to be shown")
            if title == "Numora Options":
                # Every page of the options, one after the other.
                tabs = [n for n, r, _, _ in walk(dialog) if r == "page tab"]
                for tab in tabs:
                    press(tab)
                    time.sleep(0.2)
                    pump()
                    check_names(dialog, f"{title} / {tab.name}")
                    # A colour or font box is read as what it sets, not as its item.
                    for node, role, name, _ in walk(dialog):
                        if role == "combo box" and showing(node) and not (
                                name.endswith("Color") or "Font" in name):
                            fail(f"{title} / {tab.name}: combo box read as {name!r}")
            else:
                check_names(dialog, title)
            press(find(dialog, "push button", close))
            wait_for(lambda: window(numora, title) is None or not showing(window(numora, title)),
                     f"{title!r} to close")

        press(find(main_window, "push button", "Help"))
        help_window = wait_for(lambda: window(numora, "Numora Pro Help"), "the help window")
        time.sleep(0.5)
        check_names(help_window, "help window")

        # The real exit keeps the tape.
        press(find(main_window, "push button", "Exit"))
        calc.wait(timeout=15)
        with open(os.path.join(folder, "numora.clc"), encoding="utf-8") as tape:
            if "15.00" not in tape.read():
                fail("the tape file does not hold the calculation")
    finally:
        if calc is not None and calc.poll() is None:
            calc.kill()
            calc.wait()
        bus.terminate()
        bus.wait()
        shutil.rmtree(folder, ignore_errors=True)
    print(f"{len(failures)} problems")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
