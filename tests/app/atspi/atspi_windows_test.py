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
import subprocess
import sys
import tempfile

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import GLib  # noqa: E402
import pyatspi  # noqa: E402

from atspi_bus import (  # noqa: E402
    Events, FAMILIES, answer_box, app_named, close_by_keyboard, device_table, fail, failures, find, focus_page_tabs,
    open_device_row, page_count, press, pump, right_to_set_value, search_button, select_page, set_device_values,
    shown_page_tabs, start_lab, state, stop_lab, tab_name, tab_to, text_of, wait_connected, wait_for, wait_page,
    walk, windows_of, xdotool)

IO16_INPUTS_SET = {0, 2, 5, 9, 15}  # tests/fakes/modbus/maps/io16_map.cpp
BUTTON_ROLES = {pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX,
                pyatspi.ROLE_RADIO_BUTTON}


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
