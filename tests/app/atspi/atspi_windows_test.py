#!/usr/bin/env python3
"""The real program read through the desktop's accessibility bus, as a screen
reader reads it: rigset runs on a real X screen beside the fake devices of
every family (fake_discovery_lab), a search finds them, each debug window is
opened, and the bus is asked what the windows expose.

Checks (--check, any of them, default: debug):
  debug  every control of each debug window family that takes the focus has
         a name and no two buttons of one window share one; the 16/16 I/O
         window's input LEDs say lit exactly for the inputs the device has
         set, and follow, with an announcement, a change of the device's
         inputs while the window runs; the recording chart has a name, a description and a text, and
         its text changes, with an announcement, when Right moves its cursor
  keys   Tab from the recording chart reaches channel 1's Record button and
         Space records the device's waveform into channel 1; Tab on to
         Export Waveform, Space and a path typed into the dialog export it
  main   the same names check in the main window
  grid   the parameter grid raises a focus event on Left and on Right
  params the motor driver's first parameter edited in the grid and uploaded
         by keys alone: the lab sees the value written to the device
  firmware a firmware file uploaded from the mixed I/O window by keys alone:
         the device's TFTP server receives it; then Alt+F4 closes the window
         (after the other checks, as the desktop then moves the focus)

Runs inside real_display.sh and dbus-run-session (see tests/app/CMakeLists.txt).
Every key pressed is released again; the lab and the program are ended by
their process ids.
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import GLib  # noqa: E402
import pyatspi  # noqa: E402

FAMILIES = [("io16", "192.0.2.2", "TALOS_GRA_ONE"), ("mixed", "192.0.2.3", "TALOS_MIV_ONE"),
            ("encoder", "192.0.2.4", "PELIK_RUNAR"), ("motor", "192.0.2.5", "VOR_K")]
IO16_INPUTS_SET = {0, 2, 5, 9, 15}  # tests/fakes/modbus/maps/io16_map.cpp
BUTTON_ROLES = {pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX,
                pyatspi.ROLE_RADIO_BUTTON}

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


def check_names(window, label, buttons):
    """Focusable and showing objects have names; buttons' names are unique."""
    window.clear_cache()
    for node in walk(window, shown_only=True):
        try:
            if not state(node, pyatspi.STATE_FOCUSABLE) or not state(node, pyatspi.STATE_SHOWING):
                continue
            name = (node.name or "").strip()
        except GLib.GError:  # gone while the window changes
            continue
        if not name:
            parent = node.parent
            fail("%s: a %s without a name, in %s '%s', at %s" % (
                label, node.getRoleName(), parent.getRoleName() if parent else "-", parent.name if parent else "",
                node.queryComponent().getExtents(pyatspi.WINDOW_COORDS)))
            continue
        if node.getRole() in BUTTON_ROLES:
            # A button seen again on another page is the same object, or one
            # that lies where the first lay. (The same object may be read at
            # another place while its page is still laid out.)
            try:
                extents = node.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
                path = node.path
            except GLib.GError:  # gone while the window changes
                continue
            where = (extents.x, extents.y, extents.width, extents.height)
            first_where, first_path = buttons.setdefault(name, (where, path))
            if first_where != where and first_path != path:
                fail("%s: two buttons are both named '%s'" % (label, name))


def page_tabs(window):
    try:
        for node in walk(window, shown_only=True):
            if node.getRole() == pyatspi.ROLE_PAGE_TAB_LIST:
                return node
    except GLib.GError:  # gone while the window changes, or no answer in time
        pass
    return None


# The page tabs found in each window, by the window's object path: a window
# keeps its page tab list while it is open (its tabs are made anew).
_page_tabs_of = {}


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


def check_window_names(window, label, pages=True):
    """Each page in turn, reached by keyboard: the page tabs take the focus
    and Right moves to the next page. A window without pages (pages=False)
    is checked as one."""
    buttons = {}
    tabs = shown_page_tabs(window) if pages else None
    if tabs is None:
        check_names(window, label, buttons)
        return
    count = page_count(tabs)
    for i in range(count):
        if i > 0:
            focus_page_tabs(window)
            press("Right")
            wait_page(window, i)
        check_names(window, "%s, page %s" % (label, tab_name(window, i)), buttons)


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


def open_debug_windows(app, main):
    table = device_table(main)
    # A search listens for 1.5 s. On a busy machine a device's answer can
    # come later and the list stays short, as it would for a user, who then
    # searches again.
    for attempt in range(4):
        search_button(main).queryAction().doAction(0)
        try:
            wait_for("the devices in the list", lambda: table.queryTable().nRows >= len(FAMILIES), 30)
            break
        except TimeoutError:
            if attempt == 3:
                raise
            print("the list is short of devices after a search; searching again", flush=True)
    pump(1.0)
    opened = {}
    rows = table.queryTable().nRows
    for row in range(rows):
        open_device_row(app, main, table, row, by_keys=row == 0)
    for window in windows_of(app):
        for family, _, device_type in FAMILIES:
            if (window.name or "").startswith(device_type):
                opened[family] = window
    for family, _, _ in FAMILIES:
        if family not in opened:
            fail("the %s debug window did not open" % family)
    return opened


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


def check_leds(window, control):
    leds = {}
    for k in range(16):
        name = "输入DI%d状态灯" % k
        led = wait_for(name, lambda: find(window, lambda n: n.name == name), 20)
        leds[k] = led
        lit = lambda: state(led, pyatspi.STATE_CHECKED) == (k in IO16_INPUTS_SET)  # noqa: E731
        try:
            wait_for(name + " showing the device's input", lit, 20)
        except TimeoutError:
            fail("%s: checked %s, the device's input is %s" % (name, state(led, pyatspi.STATE_CHECKED),
                                                                 int(k in IO16_INPUTS_SET)))
        if not led.description:
            fail(name + " has no description of its state")
    # The device's inputs change while the window runs: DI0 goes off, DI1 on.
    events = Events("object:state-changed:checked")
    set_device_values(control, ["%s di 0 0 1" % FAMILIES[0][1]])
    for k, lit in ((0, False), (1, True)):
        name = "输入DI%d状态灯" % k
        try:
            wait_for(name + " following the input", lambda: state(leds[k], pyatspi.STATE_CHECKED) == lit, 30)
        except TimeoutError:
            fail("%s: checked %s after the device's input became %d" % (name, not lit, int(lit)))
            continue
        try:
            wait_for(name + "'s announcement", lambda: any(
                e.source is not None and e.source.name == name and e.detail1 == int(lit) for e in events.seen), 20)
        except TimeoutError:
            fail("%s announced no change of state" % name)
    events.close()


def check_chart(window):
    # The listener first: the program may take a while to hear of it.
    events = Events("object:text-changed")
    if not select_page(window, ("波形录制", "Waveform Recording")):
        fail("the encoder window has no recording page")
        events.close()
        return
    chart = wait_for("the chart", lambda: find(window, lambda n: n.getRole() == pyatspi.ROLE_CHART), 20)
    if not chart.name:
        fail("the chart has no name")
    if not chart.description:
        fail("the chart has no description of its traces")
    text = chart.queryText()
    wait_for("the chart to take the focus", lambda: chart.queryComponent().grabFocus() and state(
        chart, pyatspi.STATE_FOCUSED), 20)
    press("Home")
    pump(1.0)
    # Each Right moves the cursor on and must change the read-out; a read-out
    # that changed unannounced is tried again with the next Right, as the
    # program on a busy machine may hear of the listener only after the
    # first one.
    for attempt in range(3):
        before = text.getText(0, -1)
        mark = events.mark()
        press("Right")
        try:
            after = wait_for("a new read-out", lambda: text.getText(0, -1) != before and text.getText(0, -1), 20)
            print("chart read-out: %r -> %r" % (before, after), flush=True)
        except TimeoutError:
            fail("the chart's text stayed %r after Right" % before)
            break
        try:
            wait_for("the read-out's announcement", lambda: any(
                e.source is not None and e.source.getRole() == pyatspi.ROLE_CHART for e in events.since(mark)), 20)
            break
        except TimeoutError:
            print("chart read-out changed unannounced (Right %d)" % (attempt + 1), flush=True)
    else:
        fail("the chart announced no new read-out")
    events.close()


def focused(window):
    # What has the focus is showing.
    return find(window, lambda n: state(n, pyatspi.STATE_FOCUSED), shown_only=True)


def record_by_keyboard(window):
    """From the chart, Tab to channel 1's Record button and press Space: the
    channel records the fake device's telegrams, as after a click."""
    names = ("录制通道1", "Record channel 1")
    path = []

    def is_record(node):
        path.append(node.name)
        return node.name in names

    if not tab_to(window, is_record):
        fail("Tab never reached channel 1's Record button; the focus went %s" % path)
        return False
    led = find(window, lambda n: (n.name or "").startswith(("录制状态，通道1", "Recording state, channel 1")))
    if led is None:
        fail("channel 1 has no recording LED")
        return False
    press("space")
    for description, what in ((("录制中", "recording"), "recording"), (("已录制", "recorded"), "recorded")):
        try:
            wait_for("channel 1 " + what, lambda: led.description in description, 60)
        except TimeoutError:
            fail("channel 1's recording LED says %r, not %s, after Record by keyboard" % (led.description, what))
            return False
    return True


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


def export_by_keyboard(app, window, folder):
    """Tab to Export Waveform, Space, the file's path typed into the dialog
    and Return: the file exists and the success box closes on Return."""
    # From the Record buttons the round runs through the window's own
    # controls, the motor drivers' status lights among them, before the
    # page's Export Waveform comes again.
    if not tab_to(window, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name in (
            "导出波形", "Export Waveform"), 300):
        fail("Tab never reached Export Waveform")
        return
    target = os.path.join(folder, "waveform-by-keys.csv")
    before = len(windows_of(app))
    press("space")
    if not type_into_file_dialog(app, before, target):
        return
    try:
        wait_for("the exported file", lambda: os.path.exists(target), 30)
    except TimeoutError:
        fail("no file at %s after the export by keys" % target)
        return
    answer_box(app, ("导出成功", "Export Successful"))


def name_field(window):
    """The file dialog's file name field: its one editable line."""
    return find(window, lambda n: n.getRole() in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY) and state(
        n, pyatspi.STATE_EDITABLE) and state(n, pyatspi.STATE_SHOWING))


def text_of(acc):
    try:
        return acc.queryText().getText(0, -1)
    except Exception:  # gone, or no text
        return None


def type_into_file_dialog(app, before, path):
    """Waits for the file dialog opened after `before` windows, types the
    path into its file name field and presses Return; fails unless the
    dialog then closes."""
    # The dialog is the new window with a file name field (a tooltip or a
    # late window also counts as a window).
    dialog = wait_for("the file dialog", lambda: next(
        (w for w in windows_of(app)[before:] if name_field(w) is not None), None), 30)
    field = name_field(dialog)
    typed = None
    for attempt in range(3):
        subprocess.run(["wmctrl", "-a", dialog.name], timeout=20, check=False)
        # Typing goes to the active window: wait until the dialog is it (a
        # busy machine can take seconds to raise it).
        try:
            wait_for("the file dialog to be active", lambda: state(dialog, pyatspi.STATE_ACTIVE), 30)
        except TimeoutError:
            pass
        pump(1.0)
        # The dialog opens with the focus in its file name field; a key
        # typed while the dialog was not yet in front may have moved it.
        if attempt > 0 and not state(field, pyatspi.STATE_FOCUSED):
            field.queryComponent().grabFocus()
            pump(0.5)
        press("ctrl+a")
        xdotool("type", "--delay", "30", path)
        try:
            typed = wait_for("the typed name", lambda: text_of(field) == path, 10)
            break
        except TimeoutError:
            typed = text_of(field)
            print("the file name field reads %r after typing %r; typing again" % (typed, path), flush=True)
    press("Return")

    def closed():
        try:
            return not state(field, pyatspi.STATE_SHOWING)
        except Exception:  # gone with the dialog
            return True

    try:
        wait_for("the file dialog to close", closed, 30)
    except TimeoutError:
        fail("the file dialog stayed open after Return; its file name field reads %r; the program shows %s" % (
            text_of(field), [w.name for w in windows_of(app)]))
        return False
    return True


def upload_firmware_by_keyboard(app, window, control):
    """The firmware page reached by keys, Upload Firmware by Tab and Space,
    the file's path typed into the dialog: the device's TFTP server (the
    lab's tftpd) receives the file."""
    if not select_page(window, ("固件升级", "Firmware Upgrade")):
        fail("the window has no firmware page")
        return
    firmware = os.path.join(control, "keys.rbl")
    content = bytes(range(256)) * 9  # more than one block
    with open(firmware, "wb") as out:
        out.write(content)
    if not tab_to(window, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name in (
            "上传固件", "Upload Firmware")):
        fail("Tab never reached Upload Firmware")
        return
    before = len(windows_of(app))
    press("space")
    if not type_into_file_dialog(app, before, firmware):
        return
    received = os.path.join(control, "tftp", "keys.rbl")

    def arrived():
        with open(received, "rb") as file:
            return file.read() == content

    try:
        wait_for("the firmware at the device", arrived, 60)
    except TimeoutError:
        folder = os.path.join(control, "tftp")
        shown = [n.name or text_of(n) for n in walk(window) if n.getRole() in (
            pyatspi.ROLE_LABEL, pyatspi.ROLE_STATIC, pyatspi.ROLE_TEXT, pyatspi.ROLE_PROGRESS_BAR) and state(
                n, pyatspi.STATE_SHOWING)]
        fail("the device's TFTP server did not receive the firmware uploaded by keys; it holds %s; "
             "the window shows %s" % (sorted(os.listdir(folder)) if os.path.isdir(folder) else "no folder", shown))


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


def check_grid_focus_events(window):
    if not select_page(window, ("参数表", "Parameters")):
        fail("no parameter page")
        return
    # The grid is a tree view with columns: a tree to the bus.
    grid = wait_for("the parameter grid", lambda: find(window, lambda n: n.getRole() in (
        pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_TREE) and state(n, pyatspi.STATE_SHOWING)), 20)
    # The tree offers no focus action: Tab from the page tabs reaches it.
    if not tab_to(window, lambda n: n.getRole() == grid.getRole() and state(n, pyatspi.STATE_FOCUSED)):
        fail("Tab from the page tabs never reached the parameter grid")
        return
    # Right takes the cursor into the row's first cell, then to the second;
    # Left brings it back to the first (Left from the first cell leaves the
    # cells for the whole row).
    events = Events("object:state-changed:focused")
    for key in ("Right", "Right", "Left"):
        mark = events.mark()
        press(key)
        try:
            wait_for("a focus event on " + key, lambda: any(
                e.detail1 == 1 and e.source is not None and e.source.getRole() in (
                    pyatspi.ROLE_TABLE_CELL, pyatspi.ROLE_TREE_ITEM) for e in events.since(mark)), 30)
        except TimeoutError:
            fail("no cell took the focus on " + key)
    events.close()


def written_value(control, ip, register):
    """The last 32-bit value (high half first) the lab saw written from
    `register` on at the device, or None."""
    value = None
    try:
        with open(os.path.join(control, "writes"), encoding="ascii") as log:
            for line in log:
                words = line.split()
                if len(words) < 6 or words[0] != ip or words[1:6:2] != ["fn", "addr", "values"]:
                    continue
                first, values = int(words[4]), [int(w) for w in words[6:]]
                at = register - first
                if 0 <= at and at + 1 < len(values):
                    value = (values[at] << 16) | values[at + 1]
    except FileNotFoundError:
        pass
    return value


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


def upload_parameter_by_keyboard(app, window, control):
    """The motor driver's first parameter (PN 10, 1 to 100, kept in holding
    registers 10 and 11) set to 77 in the grid and uploaded, by keys alone."""
    if not select_page(window, ("参数表", "Parameters")):
        fail("the motor window has no parameter page")
        return
    is_grid = lambda n: n.getRole() == pyatspi.ROLE_TREE and state(n, pyatspi.STATE_FOCUSED)
    if not tab_to(window, is_grid):
        fail("Tab from the page tabs never reached the parameter grid")
        return
    # The grid itself, taken before the keys below move the focus into its
    # cells (a busy machine may report a cell as focused by then).
    grid = find(window, is_grid)
    if not right_to_set_value(grid):
        return
    press("F2")
    pump(0.5)
    press("ctrl+a")
    xdotool("type", "--delay", "50", "77")
    press("Return")
    pump(0.5)
    if not tab_to(window, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name in ("上传", "Upload"), 3):
        fail("one Tab from the grid did not reach Upload")
        return
    press("space")
    answer_box(app, ("上传确认", "Upload Confirmation"))
    try:
        wait_for("the device to hold 77", lambda: written_value(control, FAMILIES[3][1], 10) == 77, 30)
    except TimeoutError:
        fail("the device was not sent 77 for PN 10; it was sent %r" % written_value(control, FAMILIES[3][1], 10))
        return
    answer_box(app, ("上传成功", "Upload Successful"))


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


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--lab", required=True)
    parser.add_argument("--program", required=True)
    parser.add_argument("--check", action="append", choices=("debug", "main", "grid", "keys", "params", "firmware"))
    args = parser.parse_args()
    checks = set(args.check or ["debug"])

    # The accessibility bus starts when its address is asked for.
    subprocess.run(["dbus-send", "--session", "--dest=org.a11y.Bus", "--print-reply", "/org/a11y/bus",
                    "org.a11y.Bus.GetAddress"], check=True, stdout=subprocess.DEVNULL, timeout=60)
    control = tempfile.mkdtemp(prefix="atspi-lab-")
    lab = start_lab(args.lab, args.program, control)
    try:
        app = wait_for("rigset on the accessibility bus", lambda: app_named("rigset"), 120)
        main_window = wait_for("the main window", lambda: windows_of(app)[0] if windows_of(app) else None, 60)
        if "main" in checks:
            check_window_names(main_window, "main window", pages=False)
        if checks & {"debug", "grid", "keys", "params", "firmware"}:
            opened = open_debug_windows(app, main_window)
            for family, window in sorted(opened.items()):
                wait_connected(window)
                # Keys go to the window in front.
                subprocess.run(["wmctrl", "-a", window.name], timeout=20, check=False)
                pump(0.5)
                if "debug" in checks:
                    check_window_names(window, family + " window")
                    if family == "io16":
                        check_leds(window, control)
                    if family == "encoder":
                        try:
                            check_chart(window)
                        except TimeoutError as error:
                            fail(str(error))
                if "keys" in checks and family == "encoder":
                    check_chart(window)
                    if record_by_keyboard(window):
                        export_by_keyboard(app, window, control)
                if "grid" in checks and family == "io16":
                    check_grid_focus_events(window)
                if "params" in checks and family == "motor":
                    upload_parameter_by_keyboard(app, window, control)
            # Last, as it ends by closing its window: the desktop then gives
            # the focus to a window of its choice.
            if "firmware" in checks and "mixed" in opened:
                window = opened["mixed"]
                subprocess.run(["wmctrl", "-a", window.name], timeout=20, check=False)
                pump(0.5)
                upload_firmware_by_keyboard(app, window, control)
                close_by_keyboard(app, window)
    except TimeoutError as error:
        fail(str(error))
    finally:
        stop_lab(lab, control)
    print("%d passed, %d failed" % (0 if failures else 1, 1 if failures else 0), flush=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
