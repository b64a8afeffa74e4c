#!/usr/bin/env python3
"""What a screen reader says of the real program: Orca, as Debian ships it,
runs beside rigset on the accessibility bus (see atspi_windows_test.py for
the screen, the bus and the fake devices), its speech written to a log, and
the test acts by keys alone and checks what Orca says:

  search   Space on Search Devices: the search's result is spoken
  combo    Tab to the Language box: its choice is read with its name
  menu     Shift+F10 there: the window's menu opens with its first item
           spoken
  tabs     Tab through the 16/16 I/O window: its own controls, among them
           the input LEDs, come before its page tabs
  led      a focused input LED is read with its state in words, and its new
           state is spoken when the device's input changes; the input LEDs
           are one stop of Tab: Right reads the next one, Tab goes on to the
           outputs' LED
  fields   Tab through the encoder's read-only value fields: each value, of
           4 to 7 characters, is heard whole
  chart    Right on the recording chart: the new read-out is spoken
  choice   Down on the recording's duration box: the new choice is spoken
  record   Space on Record channel 1: the recording's start and end are
           spoken, and the focus is back on the button at the end
  log      Ctrl+Shift+A and Space on 获取日志: the log fetch's result is
           spoken, the focus stays on the button
  lag      Down and Up on the main window's device list and on the encoder's
           parameter grid: the median time from key to speech of each, and
           their ratio (printed, as a benchmark's ratio line)
  grid     the motor driver's parameter grid: a cell is read on entering,
           the editor by its column and parameter, a limit put in place of
           the number typed is spoken

Orca runs in a home of its own with its settings as shipped (speech on);
no speech server is started: Orca logs what it would say, and the log is
what the test reads. A debug window sends a stream of events while it polls
its device, so each window is closed after its checks.
"""

import argparse
import logging
import os
import re
import runpy
import subprocess
import sys
import shutil
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_bus import (  # noqa: E402
    FAMILIES, GLib, app_named, bring_to_front, close_by_keyboard, device_table, end_group, fail, failures, find,
    focused, open_device_row, pump, press, pyatspi, right_to_set_value, search_button, select_page, set_device_values,
    start_lab, state, stop_lab, tab_to, text_of, wait_connected, wait_for, windows_of, xdotool)

SPOKEN = "SPEECH OUTPUT: '"


class Speech:
    """What Orca has said, read from its log as it grows."""

    def __init__(self, path):
        self.path = path

    def lines(self):
        try:
            with open(self.path, encoding="utf-8", errors="replace") as log:
                return [line[len(SPOKEN):].rstrip().rsplit("'", 1)[0] for line in log if line.startswith(SPOKEN)]
        except FileNotFoundError:
            return []

    def mark(self):
        return len(self.lines())

    def timed(self):
        """What Orca has said with the time it said it: (seconds since the
        epoch, line)."""
        try:
            with open(self.path + ".times", encoding="utf-8", errors="replace") as log:
                said = [line.rstrip().split(" ", 1) for line in log]
        except FileNotFoundError:
            return []
        return [(float(t), rest[len(SPOKEN):].rsplit("'", 1)[0]) for t, rest in (
            pair for pair in said if len(pair) == 2) if rest.startswith(SPOKEN)]

    def since(self, mark):
        return self.lines()[mark:]

    def find(self, what, mark, predicate, timeout=60.0):
        """The first line said since mark that fulfils predicate, or None."""
        try:
            return wait_for(what, lambda: next((line for line in self.since(mark) if predicate(line)), None),
                            timeout)
        except TimeoutError:
            return None

    def wait(self, what, mark, predicate, timeout=60.0):
        """As find, and fails with what was said instead."""
        said = self.find(what, mark, predicate, timeout)
        if said is None:
            fail("Orca did not say %s; it said %r" % (what, self.since(mark)))
        return said


def own_pid_namespace():
    """The command prefix that runs a program in a PID namespace of its own
    (and a /proc of its own), where it may be made; empty otherwise. Orca
    refuses to start while another Orca of the same user runs, and finds one
    by the processes it sees: in a namespace of its own it sees none but its
    own."""
    prefix = ["unshare", "--pid", "--fork", "--mount-proc", "--kill-child"]
    try:
        made = subprocess.run(prefix + ["true"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              timeout=30).returncode == 0
    except (OSError, subprocess.TimeoutExpired):
        made = False
    return prefix if made else []


def start_orca(home, log):
    """Orca with the settings it ships with, in a home of its own and where
    no other Orca on the machine can stop it (a PID namespace of its own
    where one may be made); its speech goes to `log`, what it prints to
    orca.out in its home. No speech server: its client is told of none and
    may start none, and Orca still logs each line it speaks."""
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_DATA_HOME=os.path.join(home, "data"), XDG_CACHE_HOME=os.path.join(home, "cache"),
               SPEECHD_ADDRESS="unix_socket:" + os.path.join(home, "no-speech-server"), SPEECHD_CMD="/bin/false")
    prefix = own_pid_namespace()
    if not prefix:
        print("Orca runs among the machine's processes: no PID namespace could be made; another Orca of "
              "this user would stop it", flush=True)
    with open(os.path.join(home, "orca.out"), "wb") as out:
        return subprocess.Popen(prefix + [sys.executable, os.path.abspath(__file__), "--orca-log", log], env=env,
                                stdout=out, stderr=subprocess.STDOUT, start_new_session=True)


def wait_orca(orca, speech, home):
    """Waits for Orca's first words; raises at once, with what Orca printed,
    when Orca ends before it speaks (it refuses to start beside another
    Orca of the same user, or finds no desktop)."""
    end = time.monotonic() + 120
    while not speech.lines():
        if orca.poll() is not None:
            with open(os.path.join(home, "orca.out"), encoding="utf-8", errors="replace") as out:
                # Its reason, without the warnings of the modules it loads.
                printed = " ".join(line.strip() for line in out if line.strip() and "Warning" not in line and
                                   not line.startswith("  from "))
            raise RuntimeError("Orca could not start (exit status %d): %s" % (
                orca.returncode, printed or "it printed nothing"))
        if time.monotonic() > end:
            raise TimeoutError("timed out waiting for Orca to start; it runs, silent")
        pump(0.1)


def run_orca(log):
    """Runs /usr/bin/orca in this process, its speech logger also writing
    each line to `log` as it is said."""
    from orca import speech  # noqa: F401  (makes Orca's speech logger)
    handler = logging.FileHandler(log, encoding="utf-8")
    handler.setFormatter(logging.Formatter("%(message)s"))
    logging.getLogger("speech").addHandler(handler)
    # The same lines with the time each was said, for the key-to-speech times.
    timed = logging.FileHandler(log + ".times", encoding="utf-8")
    timed.setFormatter(logging.Formatter("%(created).6f %(message)s"))
    logging.getLogger("speech").addHandler(timed)
    sys.argv = ["orca"]
    runpy.run_path("/usr/bin/orca", run_name="__main__")


def focus_window(window):
    bring_to_front(window, 1.0)


def check_search(speech, main):
    search = search_button(main)
    focus_window(main)
    search.queryComponent().grabFocus()
    wait_for("the search button's focus", lambda: state(search, pyatspi.STATE_FOCUSED), 20)
    mark = speech.mark()
    press("space")
    said = speech.wait("the search's result", mark, lambda line: "Search finished" in line or "搜索完成" in line)
    table = device_table(main)
    rows = table.queryTable().nRows
    if said is not None and str(rows) not in said:
        fail("Orca said %r of a search that left %d devices in the list" % (said, rows))
    return rows >= len(FAMILIES)


def check_combo(speech, main):
    focus_window(main)
    mark = speech.mark()
    is_language = lambda n: n.getRole() == pyatspi.ROLE_COMBO_BOX and n.name == "Language"  # noqa: E731
    if not tab_to(main, is_language):
        fail("Tab never reached the Language box")
        return
    box = focused(main)
    choice = text_of(box)
    if not choice:
        fail("the Language box has no text of its choice")
        return
    speech.wait("the Language box's name", mark, lambda line: "Language combo box" in line)
    speech.wait("the Language box's choice %r" % choice, mark, lambda line: choice in line)


def check_menu(speech, main):
    """Shift+F10 on the Language box opens the window's menu, and Orca speaks
    its first item as it opens, before any Down."""
    box = focused(main)
    mark = speech.mark()
    press("shift+F10")
    speech.wait("the menu's first item", mark, lambda line: "关于 诺维设备调试工具" in line, 30)
    press("Escape")
    wait_for("the focus back on the Language box", lambda: box is not None and state(box, pyatspi.STATE_FOCUSED), 30)


def open_window(app, main, family):
    """Opens the family's debug window from its row of the list."""
    ip = next(ip for f, ip, _ in FAMILIES if f == family)
    prefix = next(t for f, _, t in FAMILIES if f == family)
    table = device_table(main)
    rows = table.queryTable()
    row = next((r for r in range(rows.nRows) if rows.getAccessibleAt(r, 2).name == ip), None)
    if row is None:
        fail("no row of the list holds %s" % ip)
        return None
    if not open_device_row(app, main, table, row):
        return None
    window = wait_for("the %s window" % family, lambda: next(
        (w for w in windows_of(app) if (w.name or "").startswith(prefix)), None), 30)
    wait_connected(window)
    focus_window(window)
    return window


def check_tabs(speech, window, name, mark):
    """Tab from where the window opened to the LED `name` (the window may
    open with the focus on it, which Orca then reads as the window shows):
    the window's own controls, the LED among them, come before its page
    tabs. `mark`: the speech before the window opened."""
    if not tab_to(window, lambda n: n.name == name, 60):
        fail("Tab never reached %s, one of the window's own controls; Orca said %r" % (name, speech.since(mark)))
        return False
    said = speech.since(mark)
    at = next((i for i, line in enumerate(said) if name in line), len(said))
    tabs_first = [line for line in said[:at] if "page tab" in line]
    if tabs_first:
        fail("Tab reached the page tabs (%r) before the window's own control %s" % (tabs_first, name))
    return True


def check_led(speech, window, control, name, reached_by_tab, mark):
    """The focused LED is read with its state in words; a change of the
    device's input is spoken."""
    if not reached_by_tab:
        led = wait_for(name, lambda: find(window, lambda n: n.name == name), 20)
        mark = speech.mark()
        led.queryComponent().grabFocus()
    # Input DI0 is set on the device: the LED is lit, or lights while it has
    # the focus when the window opened with the focus on it before the
    # device's first answer; its state in words is said either way.
    said = speech.wait("the LED's name", mark, lambda line: name in line)
    if said is not None and "checked" not in said:
        fail("Orca read the LED as %r, without its state" % said)
    speech.wait("the LED's state in words", mark, lambda line: "亮，绿色" in line)
    mark = speech.mark()
    set_device_values(control, ["%s di 0 0 1" % FAMILIES[0][1]])
    speech.wait("the LED's new state", mark, lambda line: "灭" in line)


# The encoder's value fields, one after the other in Tab order, and the
# values the device is given for them: 4 to 7 characters, signed and not.
# Each is a 32-bit input, high half first (tests/fakes/modbus/maps).
ENCODER_FIELDS = [("单圈位置PU", 0, 5000), ("多圈位置LU", 2, -123456), ("当前速度LU/S", 4, -1200),
                  ("单圈原点偏移PU", 6, 123456), ("多圈原点偏移LU", 8, 32767)]


def heard_whole(value):
    """Whether a line says `value` whole: not a digit more or less."""
    return lambda line: re.search(r"(?<![\d-])%s(?!\d)" % re.escape(value), line) is not None


def presentation(said, name):
    """The line of the field `name` as Orca reads it on focus: the line with
    its name and the one after it (its text), or None while not all said."""
    at = next((i for i, line in enumerate(said) if name in line), None)
    if at is None or at + 1 >= len(said):
        return None
    return said[at] + " " + said[at + 1]


def check_fields(speech, window, control):
    """Tab through the encoder's read-only value fields: Orca reads each
    field's value whole, as the field shows it."""
    ip = next(ip for f, ip, _ in FAMILIES if f == "encoder")
    lines = []
    for _, address, value in ENCODER_FIELDS:
        word = value & 0xFFFFFFFF
        lines.append("%s ir %d %d %d" % (ip, address, word >> 16, word & 0xFFFF))
    set_device_values(control, lines)
    fields = []
    for name, _, value in ENCODER_FIELDS:
        field = wait_for("the field %s" % name, lambda: find(window, lambda n: n.name == name and n.getRole() in (
            pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY)), 20)
        wait_for("%s to show %d" % (name, value), lambda: text_of(field) == str(value), 30)
        fields.append(field)
    # Each field is given the focus as a screen reader's user moves it (Tab
    # from the one before; the first, and a field whose focus Orca passed
    # over on Tab, directly): Orca reads its name and role, then its line:
    # "单圈位置PU read only text." "5000.". The selection's own "5000"
    # "selected" said on Tab does not count.
    def grab(k):
        wait_for("%s's focus" % ENCODER_FIELDS[k][0], lambda: fields[k].queryComponent().grabFocus() and state(
            fields[k], pyatspi.STATE_FOCUSED), 20)

    for i, (name, _, value) in enumerate(ENCODER_FIELDS):
        said = None
        for attempt in range(3):
            if i > 0 and attempt == 0:
                mark = speech.mark()
                if not tab_to(window, lambda n: n.name == name, 3):
                    fail("Tab from %s never reached %s" % (ENCODER_FIELDS[i - 1][0], name))
                    return
            else:
                # From another field, so that the focus moves (the window
                # may have opened with the focus on this one).
                grab((i + 1) % len(fields))
                pump(1.0)
                mark = speech.mark()
                grab(i)
            try:
                said = wait_for("the field %s and its line" % name, lambda: presentation(speech.since(mark), name),
                                15)
                break
            except TimeoutError:
                print("Orca did not read the field %s (attempt %d); it said %r" % (
                    name, attempt + 1, speech.since(mark)), flush=True)
        if said is None:
            fail("Orca did not read the field %s and its line; it said %r" % (name, speech.since(mark)))
        elif not heard_whole(str(value))(said):
            fail("Orca read %s as %r, not its value %d whole" % (name, said, value))


def check_device_log(speech, window, control):
    """Ctrl+Shift+A, then Space on 获取日志 on the firmware page: the fetch's
    result is spoken and the focus stays on the button (no other control is
    read in between)."""
    folder = os.path.join(control, "tftp", "log")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "sys.log"), "w", encoding="ascii") as log:
        log.write("boot ok\r\nlink up\r\nready\r\n")
    press("ctrl+shift+a")
    if not select_page(window, ("固件升级", "Firmware Upgrade")):
        fail("the encoder window has no firmware page")
        return
    is_button = lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == "获取日志"  # noqa: E731
    if not tab_to(window, lambda n: is_button(n) and state(n, pyatspi.STATE_FOCUSED), 40):
        fail("Tab never reached 获取日志 after Ctrl+Shift+A")
        return
    button = focused(window)
    mark = speech.mark()
    press("space")
    said = speech.wait("the log fetch's result", mark, lambda line: "日志获取完成，共3行" in line or
                       "Log received, 3 lines" in line)
    if said is None:
        return
    if not state(button, pyatspi.STATE_FOCUSED):
        fail("the focus left 获取日志 during the log fetch; Orca said %r" % speech.since(mark))
    # The button itself may be read late, after Space.
    elsewhere = [line for line in speech.since(mark) if "获取日志" not in line and any(role in line for role in (
        "combo box", "push button", "page tab", "read only text"))]
    if elsewhere:
        fail("Orca read other controls during the log fetch: %r" % elsewhere)


def key_to_speech(speech, what, presses=8):
    """Down and Up in turn on the focused list: the median time from a key
    to the first line Orca says for it (its echo of the key aside), in
    seconds, or None where Orca said nothing for most keys."""
    times = []
    for i in range(presses):
        key = "Down" if i % 2 == 0 else "Up"
        pump(1.0)  # what the last key started is said and done
        mark = len(speech.timed())

        def first():
            for t, line in speech.timed()[mark:]:
                if line.split(" '")[0].strip().lower() != key.lower():
                    return t
            return None
        start = time.time()
        press(key)
        try:
            times.append(wait_for("Orca's words for %s in %s" % (key, what), first, 10) - start)
        except TimeoutError:
            print("Orca said nothing for %s in %s" % (key, what), flush=True)
    if len(times) < presses // 2:
        return None
    times.sort()
    print("key-to-speech in %s: %s s" % (what, ", ".join("%.3f" % t for t in times)), flush=True)
    return times[len(times) // 2]


def list_speech_time(speech, main):
    """Key-to-speech on the main window's device list."""
    focus_window(main)
    if not tab_to(main, lambda n: n.getRole() == pyatspi.ROLE_TABLE and state(n, pyatspi.STATE_FOCUSED), 40):
        print("Tab never reached the device list; its key-to-speech time is not measured", flush=True)
        return None
    return key_to_speech(speech, "the device list")


def grid_speech_time(speech, window):
    """Key-to-speech on the parameter grid of a debug window."""
    if not select_page(window, ("参数表", "Parameters")):
        print("no parameter page; the grid's key-to-speech time is not measured", flush=True)
        return None
    roles = (pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_TREE)
    is_grid = lambda n: n.getRole() in roles and state(n, pyatspi.STATE_FOCUSED)  # noqa: E731
    if not tab_to(window, is_grid, 40):
        print("Tab never reached the parameter grid; its key-to-speech time is not measured", flush=True)
        return None
    return key_to_speech(speech, "the parameter grid")


def check_notifications_alone(speech):
    """Each notification is spoken alone: no window's name, role and loose
    labels ("VOR_K Debug Window dialog DC Bus V: ...") said before it."""
    said = speech.lines()
    noisy = ["%r before %r" % (said[i - 1], line) for i, line in enumerate(said)
             if i > 0 and line.startswith("notification") and " dialog" in said[i - 1]]
    if noisy:
        fail("Orca said a window's context before its notifications: %s" % "; ".join(noisy))


def check_led_group(speech, window, name, next_name, next_group):
    """The input lights are one stop of Tab with the arrow keys inside: Right
    moves from the focused light `name` to `next_name`, which Orca reads with
    its state; the next Tab leaves the group for the outputs' light
    `next_group`."""
    led = wait_for(name, lambda: find(window, lambda n: n.name == name), 20)
    if not state(led, pyatspi.STATE_FOCUSED):
        led.queryComponent().grabFocus()
        wait_for("the light to take the focus", lambda: state(led, pyatspi.STATE_FOCUSED), 20)
    mark = speech.mark()
    press("Right")
    said = speech.wait("the next light's name", mark, lambda line: next_name in line)
    if said is not None and "checked" not in said:
        fail("Orca read the next light as %r, without its state" % said)
    press("Tab")
    try:
        wait_for("Tab to leave the input lights", lambda: (lambda f: f is not None and f.name == next_group)(
            focused(window)), 20)
    except TimeoutError:
        now = focused(window)
        fail("Tab from %s went to %r, not to the outputs' light %s" % (next_name, now and now.name, next_group))


def focus_chart(speech, chart):
    """Gives the chart the focus, and waits until Orca has read it, as a user
    waits to hear where the focus is before pressing keys: until then Orca
    may still be behind with the events of the pages passed on the way, and
    a screen reader that far behind passes over notifications."""
    mark = speech.mark()
    wait_for("the chart to take the focus", lambda: chart.queryComponent().grabFocus() and state(
        chart, pyatspi.STATE_FOCUSED), 20)
    speech.wait("the chart's name", mark, lambda line: "Waveform chart" in line or "波形图" in line)


def check_chart_and_recording(speech, window):
    if not select_page(window, ("波形录制", "Waveform Recording")):
        fail("the encoder window has no recording page")
        return
    chart = wait_for("the chart", lambda: find(window, lambda n: n.getRole() == pyatspi.ROLE_CHART), 20)
    focus_chart(speech, chart)
    press("Home")
    pump(1.0)
    # A Right that never reached the chart (a key that the screen reader,
    # slow to answer for it, let go by or handed on late) is pressed again,
    # on the chart, as a user would. The read-out of the first Right that
    # moves the cursor is spoken (the window's first notification).
    readout = None
    for attempt in range(3):
        if not state(chart, pyatspi.STATE_FOCUSED):
            print("the focus left the chart before Right %d; it is given back" % (attempt + 1), flush=True)
            focus_chart(speech, chart)
        mark = speech.mark()
        before = text_of(chart)
        press("Right")
        try:
            readout = wait_for("a new read-out", lambda: text_of(chart) != before and text_of(chart), 20)
            break
        except TimeoutError:
            print("the chart's read-out stayed %r after Right %d" % (before, attempt + 1), flush=True)
    if readout is None:
        fail("the chart's read-out stayed %r after Right" % text_of(chart))
        return
    speech.wait("the chart's read-out %r" % readout, mark, lambda line: readout in line, 30)
    # The duration box, on the same page: Down chooses the next duration.
    is_box = lambda n: n.getRole() == pyatspi.ROLE_COMBO_BOX and state(n, pyatspi.STATE_FOCUSED)  # noqa: E731
    if not tab_to(window, is_box, 40):
        fail("Tab never reached a box on the recording page")
    else:
        box = focused(window)
        before = text_of(box)
        mark = speech.mark()
        press("Down")
        try:
            choice = wait_for("a new choice", lambda: text_of(box) != before and text_of(box), 20)
            speech.wait("the box's new choice %r" % choice, mark, lambda line: choice in line)
        except TimeoutError:
            fail("Down left %s at %r" % (box.name, before))
    names = ("录制通道1", "Record channel 1")
    if not tab_to(window, lambda n: n.name in names, 40):
        fail("Tab never reached channel 1's Record button")
        return
    record = focused(window)
    mark = speech.mark()
    press("space")
    speech.wait("the recording's start", mark, lambda line: "Recording channel 1" in line or "正在录制通道1" in line)
    speech.wait("the recording's end", mark, lambda line: "Channel 1 recorded" in line or "通道1录制完成" in line, 90)
    # The button is off while its channel records; the focus is back on it
    # at the end, and Orca reads it there.
    wait_for("the focus back on Record channel 1", lambda: state(record, pyatspi.STATE_FOCUSED), 30)
    speech.wait("Record channel 1 read again", mark,
                lambda line: any(n in line for n in names) and "正在录制通道1" not in line, 30)


def check_grid_editing(speech, window):
    """The motor driver's parameter grid: entering it, Orca reads its focus
    cell; F2 on the first set value names the editor by its
    column and parameter (PN 10, 1 to 100); 999 and Return are written as the
    limit, and Orca says so."""
    if not select_page(window, ("参数表", "Parameters")):
        fail("the motor window has no parameter page")
        return
    is_grid = lambda n: n.getRole() == pyatspi.ROLE_TREE and state(n, pyatspi.STATE_FOCUSED)  # noqa: E731
    mark = speech.mark()
    if not tab_to(window, is_grid):
        fail("Tab from the page tabs never reached the parameter grid")
        return
    grid = find(window, is_grid)
    # The focus cell is read, not the grid's name alone: the grid opens on
    # its first row, parameter 10. Orca may say the grid's name before it,
    # or pass over the name when the cell's event comes first.
    speech.wait("the focus cell on entering the grid", mark, lambda line: "calibration_mode_torque_limit" in line, 30)
    if not right_to_set_value(grid):
        return
    mark = speech.mark()
    press("F2")
    speech.wait("the editor's name", mark, lambda line: "Set Value, 10" in line or "设置值，10" in line, 30)
    pump(0.5)
    press("ctrl+a")
    xdotool("type", "--delay", "50", "999")
    mark = speech.mark()
    press("Return")
    speech.wait("the limit written", mark, lambda line: "set to the limit 100" in line or "已设为限值100" in line, 30)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--lab")
    parser.add_argument("--program")
    parser.add_argument("--orca-log")
    args = parser.parse_args()
    if args.orca_log:
        return run_orca(args.orca_log)

    subprocess.run(["dbus-send", "--session", "--dest=org.a11y.Bus", "--print-reply", "/org/a11y/bus",
                    "org.a11y.Bus.GetAddress"], check=True, stdout=subprocess.DEVNULL, timeout=60)
    home = tempfile.mkdtemp(prefix="orca-home-")
    speech = Speech(os.path.join(home, "speech.log"))
    orca = start_orca(home, speech.path)
    control = tempfile.mkdtemp(prefix="atspi-lab-")
    lab = None
    try:
        wait_orca(orca, speech, home)
        lab = start_lab(args.lab, args.program, control)
        app = wait_for("rigset on the accessibility bus", lambda: app_named("rigset"), 120)
        main_window = wait_for("the main window", lambda: windows_of(app)[0] if windows_of(app) else None, 60)
        # A search listens for 1.5 s; on a busy machine a device can answer
        # later, and a user searches again.
        for _ in range(3):
            if check_search(speech, main_window):
                break
            wait_for("the search to end", lambda: state(search_button(main_window), pyatspi.STATE_SENSITIVE), 30)
        check_combo(speech, main_window)
        check_menu(speech, main_window)
        list_time = list_speech_time(speech, main_window)
        grid_time = None
        mark = speech.mark()
        window = open_window(app, main_window, "io16")
        if window is not None:
            led = "输入DI0状态灯"
            check_led(speech, window, control, led, check_tabs(speech, window, led, mark), mark)
            check_led_group(speech, window, led, "输入DI1状态灯", "输出DQ0状态灯")
            close_by_keyboard(app, window)
        window = open_window(app, main_window, "encoder")
        if window is not None:
            check_fields(speech, window, control)
            check_chart_and_recording(speech, window)
            check_device_log(speech, window, control)
            grid_time = grid_speech_time(speech, window)
            close_by_keyboard(app, window)
        window = open_window(app, main_window, "motor")
        if window is not None:
            check_grid_editing(speech, window)
            close_by_keyboard(app, window)
        # Key to speech: the parameter grid against the main window's list,
        # on the same machine in the same run (a benchmark's ratio line).
        if list_time and grid_time:
            print("ratio key-to-speech parameter grid / device list: %.2f (grid %.3f s, list %.3f s)" % (
                grid_time / list_time, grid_time, list_time), flush=True)
        check_notifications_alone(speech)
    except (TimeoutError, RuntimeError, GLib.GError) as error:
        fail(str(error))
    finally:
        if lab is not None:
            stop_lab(lab, control)
        end_group(orca)
        if failures:
            print("Orca said:\n  " + "\n  ".join(speech.lines()), flush=True)
        shutil.rmtree(home, ignore_errors=True)
    print("%d passed, %d failed" % (0 if failures else 1, 1 if failures else 0), flush=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
