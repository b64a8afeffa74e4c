"""Driving the real program through the desktop's accessibility bus, as a
screen reader and a keyboard user do: the fake devices' lab with rigset among
them, keys pressed and released on the X screen, waits on the bus's events,
walks of the accessible tree and the steps every window test takes (open a
debug window from the device list, reach a control by Tab, close a window by
keys). The checks themselves are atspi_windows_test.py's and
orca_speech_test.py's; a check's failure is noted with fail() and the test
ends with the list `failures`.
"""

import os
import shutil
import signal
import subprocess
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import GLib  # noqa: E402,F401  (the bus's main context; imported by the tests)
import pyatspi  # noqa: E402

FAMILIES = [("io16", "192.0.2.2", "TALOS_GRA_ONE"), ("mixed", "192.0.2.3", "TALOS_MIV_ONE"),
            ("encoder", "192.0.2.4", "PELIK_RUNAR"), ("motor", "192.0.2.5", "VOR_K")]


failures = []


def fail(text):
    failures.append(text)
    print("FAIL: " + text, flush=True)


def pump(seconds=0.0):
    """Runs the bus's events for a while."""
    end = time.monotonic() + seconds
    context = GLib.MainContext.default()
    while True:
        while context.pending():
            context.iteration(False)
        if time.monotonic() >= end:
            return
        time.sleep(0.02)


def wait_for(what, predicate, timeout=60.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        try:
            value = predicate()
        except Exception:  # the tree changes under us while windows open
            value = None
        if value:
            return value
        pump(0.1)
    raise TimeoutError("timed out waiting for " + what)


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True, timeout=20)


def press(key):
    """One key press and release; every modifier is released afterwards."""
    xdotool("key", "--clearmodifiers", key)
    xdotool("keyup", "Shift_L", "Control_L", "Alt_L")


def state(acc, s):
    return acc.getState().contains(s)


def walk(acc, into_tables=False, shown_only=False):
    """Every object below acc; tables are checked but not entered. With
    shown_only, objects that are not showing (the pages behind the current
    one) are passed over with all they hold."""
    stack = [acc]
    while stack:
        node = stack.pop()
        try:
            if shown_only and node is not acc and not state(node, pyatspi.STATE_SHOWING):
                continue
        except GLib.GError:  # gone while the window changes
            continue
        yield node
        try:
            role = node.getRole()
        except GLib.GError:  # gone while the window changes
            continue
        if not into_tables and role in (pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_TREE,
                                         pyatspi.ROLE_LIST):
            continue
        try:
            children = [node.getChildAtIndex(i) for i in range(node.childCount - 1, -1, -1)]
        except GLib.GError:  # gone while the window changes
            continue
        for child in children:
            if child is not None:
                stack.append(child)


def app_named(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == name:
            return app
    return None


def windows_of(app):
    # Windows come and go: the program is asked afresh.
    app.clear_cache()
    return [app.getChildAtIndex(i) for i in range(app.childCount) if app.getChildAtIndex(i) is not None]


# The page tabs found in each window, by the window's object path: a window
# keeps its page tab list while it is open (its tabs are made anew).
_page_tabs_of = {}


def page_tabs(window):
    try:
        for node in walk(window, shown_only=True):
            if node.getRole() == pyatspi.ROLE_PAGE_TAB_LIST:
                return node
    except GLib.GError:  # gone while the window changes, or no answer in time
        pass
    return None


def shown_page_tabs(window):
    """The page tabs, waited for: a walk while the window changes (or a busy
    program slow to answer) can miss them for a moment."""
    known = _page_tabs_of.get(window.path)
    if known is not None:
        try:
            if known.getRole() == pyatspi.ROLE_PAGE_TAB_LIST and state(known, pyatspi.STATE_SHOWING):
                return known
        except GLib.GError:  # the window closed, or changed
            pass
    tabs = wait_for("the page tabs of " + (window.name or "a window"), lambda: page_tabs(window), 20)
    _page_tabs_of[window.path] = tabs
    return tabs


def page_tab(window, i):
    """The i-th page tab, asked afresh: the tabs are made anew as pages change."""
    tabs = shown_page_tabs(window)
    tabs.clear_cache()
    return tabs.getChildAtIndex(i)


def tab_name(window, i):
    try:
        return page_tab(window, i).name
    except GLib.GError:
        return str(i + 1)


def focus_page_tabs(window):
    """The page tabs take the focus, as a click on them would give it."""
    tabs = shown_page_tabs(window)
    tabs.queryComponent().grabFocus()
    wait_for("the focus on the page tabs", lambda: state(tabs, pyatspi.STATE_FOCUSED), 20)


def page_count(tabs):
    """The page tabs in the list (it holds its scroll buttons too)."""
    return sum(1 for i in range(tabs.childCount) if tabs.getChildAtIndex(i).getRole() == pyatspi.ROLE_PAGE_TAB)


def wait_page(window, i):
    """Waits until page tab i is the chosen one, its page then shown: while
    the page tabs have the focus, the chosen tab is the focused one."""
    wait_for("page %d chosen" % (i + 1), lambda: state(page_tab(window, i), pyatspi.STATE_FOCUSED), 20)


def select_page(window, names):
    """Moves to the page by keyboard, from the page shown, by Left or Right
    on the page tabs (they take no Home)."""
    tabs = shown_page_tabs(window)
    count = page_count(tabs)
    target = next((i for i in range(count) if tab_name(window, i) in names), None)
    if target is None:
        return False
    focus_page_tabs(window)

    def chosen():
        # In a list, as page 0 is a chosen page too.
        return [i for i in range(count) if state(page_tab(window, i), pyatspi.STATE_FOCUSED)][:1]

    now = wait_for("the chosen page", chosen, 20)[0]
    while now != target:
        step = 1 if target > now else -1
        press("Right" if step > 0 else "Left")
        now += step
        wait_page(window, now)
    return True


def find(window, predicate, shown_only=False):
    window.clear_cache()
    for node in walk(window, shown_only=shown_only):
        if predicate(node):
            return node
    return None


class Events:
    """Accessibility events of one kind, as they arrive. The program learns
    of a new listener through the bus and sends nothing before it has: a
    listener is made before the keys it watches, and kept for all of them."""

    def __init__(self, kind):
        self.seen = []
        self.kind = kind
        pyatspi.Registry.registerEventListener(self.on_event, kind)
        pump(1.0)

    def on_event(self, event):
        self.seen.append(event)

    def mark(self):
        """The position from which since() counts."""
        return len(self.seen)

    def since(self, mark):
        return self.seen[mark:]

    def close(self):
        pyatspi.Registry.deregisterEventListener(self.on_event, self.kind)


def search_button(main):
    return wait_for("the search button", lambda: find(main, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and (
        (n.name or "").strip() in ("搜索设备", "Search Devices"))))


def device_table(main):
    return find(main, lambda n: n.getRole() in (pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE))


def open_device_row(app, main, table, row, by_keys=False):
    """Opens the debug window of the list's row: the first row by keys (Tab
    to the list, Ctrl+Home and Space choose it, Return opens it), any other
    by a double click, as a mouse user does. True once a window opened."""
    cell = table.queryTable().getAccessibleAt(row, 1)
    x, y, w, h = cell.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    before = len(windows_of(app))
    if by_keys:
        subprocess.run(["wmctrl", "-a", main.name], timeout=20, check=False)
        pump(0.5)
        if not tab_to(main, lambda n: n.getRole() in (pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE) and state(
                n, pyatspi.STATE_FOCUSED)):
            fail("Tab never reached the device list")
        else:
            press("ctrl+Home")
            press("space")
            try:
                wait_for("the first row chosen", lambda: 0 in table.queryTable().getSelectedRows(), 20)
            except TimeoutError:
                fail("Ctrl+Home and Space chose no row; %s are chosen" % table.queryTable().getSelectedRows())
            pump(1.0)
            press("Return")
            try:
                wait_for("a debug window opened by Return", lambda: len(windows_of(app)) > before, 30)
                return True
            except TimeoutError:
                fail("Return on the list's first row opened no window")
    # On a busy machine a double click can come apart into two clicks:
    # it is tried again while no window has opened.
    for _ in range(3):
        # The main window comes to the front over the windows opened so far.
        subprocess.run(["wmctrl", "-a", main.name], timeout=20, check=False)
        pump(0.5)
        xdotool("mousemove", str(x + w // 2), str(y + h // 2), "click", "--repeat", "2", "--delay", "80", "1")
        try:
            wait_for("a debug window", lambda: len(windows_of(app)) > before, 30)
            return True
        except TimeoutError:
            pass
    fail("row %d (%d,%d %dx%d) opened no window; the program has %s" % (
        row, x, y, w, h, [c.name for c in windows_of(app)]))
    return False


def wait_connected(window):
    """A window is connected once its status line says so."""
    wait_for("the connection of " + window.name, lambda: find(
        window, lambda n: n.getRole() in (pyatspi.ROLE_LABEL, pyatspi.ROLE_STATIC) and (
            n.name in ("已连接", "Connected"))), 60)


def set_device_values(control, lines):
    """Hands the lab new values for the window devices (see the lab's --control)."""
    draft = os.path.join(control, "inputs.draft")
    with open(draft, "w", encoding="ascii") as out:
        out.write("".join(line + "\n" for line in lines))
    os.rename(draft, os.path.join(control, "inputs"))


def focused(window):
    # What has the focus is showing.
    return find(window, lambda n: state(n, pyatspi.STATE_FOCUSED), shown_only=True)


def object_path(acc):
    """Where the program keeps acc on the bus; None for no object."""
    return None if acc is None else acc.path


_focus_events = None


def focus_events():
    """The focus events of every program, listened to from the first call on
    (the first waits for the program to learn of the listener)."""
    global _focus_events
    if _focus_events is None:
        _focus_events = Events("object:state-changed:focused")
    return _focus_events


def held_in(acc):
    """The window that holds acc, and what a search of the window finds for
    acc: the outermost table or list that holds it (a search does not enter
    them), else acc. (None, None) where acc is in no window."""
    found = acc
    for _ in range(64):
        if acc is None:
            return None, None
        role = acc.getRole()
        if role in (pyatspi.ROLE_FRAME, pyatspi.ROLE_WINDOW, pyatspi.ROLE_DIALOG):
            return acc, found
        if role in (pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_TREE, pyatspi.ROLE_LIST):
            found = acc
        acc = acc.parent
    return None, None


def focus_moved(window, events, mark, before):
    """The object of the window that took the focus since mark, if it is not
    the one at `before`, or None."""
    for event in reversed(events.since(mark)):
        if not event.detail1:
            continue
        node = event.source
        try:
            if not state(node, pyatspi.STATE_FOCUSED):
                return None
            held_by, node = held_in(node)
            if held_by is None or held_by.path != window.path or object_path(node) == before:
                return None
            return node
        except GLib.GError:  # gone again
            return None
    return None


def tab_to(window, predicate, presses=40):
    """Tab until the focused object fulfils predicate; False if it never does.
    After each Tab the focus is waited for to move on: a busy program takes
    its time over a key, and a Tab pressed before it has would pass over the
    object sought. The program's focus event tells where it went; the window
    is searched for the focus where no event comes."""
    events = focus_events()
    now = focused(window)
    for _ in range(presses):
        if now is not None and predicate(now):
            return True
        before = object_path(now)
        mark = events.mark()
        press("Tab")
        polls = [0]

        def moved():
            node = focus_moved(window, events, mark, before)
            polls[0] += 1
            if node is None and polls[0] % 10 == 0:
                found = focused(window)
                node = found if object_path(found) != before else None
            return node

        try:
            now = wait_for("the focus to move on Tab", moved, 10)
        except TimeoutError:
            now = focused(window)
    return now is not None and predicate(now)


def text_of(acc):
    try:
        return acc.queryText().getText(0, -1)
    except Exception:  # gone, or no text
        return None


def bring_to_front(window, settle=0.5):
    """The window in front, as the desktop's switcher makes it, once it is
    active (or after a while on a busy machine)."""
    subprocess.run(["wmctrl", "-a", window.name], timeout=20, check=False)
    try:
        wait_for("the window to be active", lambda: state(window, pyatspi.STATE_ACTIVE), 30)
    except TimeoutError:
        pass
    pump(settle)


def close_by_keyboard(app, window):
    """Alt+F4, the window manager's close key, on the window in front: the
    window goes."""
    name = window.name
    bring_to_front(window)
    # Alt held down while F4 is pressed, as a user's hand does it.
    xdotool("keydown", "Alt_L")
    xdotool("key", "F4")
    xdotool("keyup", "Alt_L")
    def closed():
        for w in windows_of(app):
            try:
                if w.name == name and state(w, pyatspi.STATE_SHOWING):
                    return False
            except GLib.GError:  # going
                pass
        return True

    try:
        wait_for("the window to close", closed, 30)
    except TimeoutError:
        fail("%s stayed open after Alt+F4; the program shows %s" % (name, [w.name for w in windows_of(app)]))


def box_named(app, captions):
    for window in windows_of(app):
        if window.name in captions:
            return window
    return None


def answer_box(app, captions):
    """Waits for the box and presses Return on its default button."""
    box = wait_for("the box " + captions[0], lambda: box_named(app, captions), 30)
    subprocess.run(["wmctrl", "-a", box.name], timeout=20, check=False)
    pump(0.5)
    press("Return")
    wait_for("the box " + captions[0] + " to close", lambda: box_named(app, captions) is None, 30)


def right_to_set_value(grid):
    """In the focused grid: the first row, the whole row, then right to its
    set value, as the focus events tell; whether the focus got there."""
    events = Events("object:state-changed:focused")
    press("Home")
    for _ in range(15):
        press("Left")
    table = grid.queryTable()
    try:
        for _ in range(15):
            mark = events.mark()
            press("Right")
            cell = wait_for("a focus event on Right", lambda: next(
                e.source for e in events.since(mark) if e.detail1 == 1 and e.source is not None and
                e.source.getRole() in (pyatspi.ROLE_TABLE_CELL, pyatspi.ROLE_TREE_ITEM)), 30)
            header = table.getColumnHeader(table.getColumnAtIndex(cell.getIndexInParent()))
            if header is not None and header.name in ("设置值", "Set Value"):
                return True
        fail("Right never reached the set value")
        return False
    finally:
        events.close()


def start_lab(lab, program, control):
    """The fake devices of every family and the program among them, with
    Qt's accessibility on; `control` is the lab's control folder."""
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
    lab_args = [lab, "--devices", "0", "--control", control]
    for family, ip, _ in FAMILIES:
        lab_args += ["--window", "%s@%s" % (family, ip)]
    return subprocess.Popen(lab_args + ["--", program], env=env, start_new_session=True)


def end_group(process):
    """Ends the process group that `process` leads: SIGTERM, then SIGKILL
    after a while."""
    try:
        os.killpg(process.pid, signal.SIGTERM)
    except ProcessLookupError:
        pass
    try:
        process.wait(timeout=20)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()


def stop_lab(lab, control):
    # No key the test used stays held on the X screen.
    subprocess.run(["xdotool", "keyup", "Shift_L", "Control_L", "Alt_L", "Tab", "space", "Return", "Left",
                    "Right", "Home", "Control_L", "F2", "F4", "a", "Down"], timeout=20, check=False)
    # The lab's own process group: the lab, the program and its helpers.
    end_group(lab)
    shutil.rmtree(control, ignore_errors=True)
