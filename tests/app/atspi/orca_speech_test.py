#!/usr/bin/env python3
"""What a screen reader says of the real program: Orca, as Debian ships it,
runs beside rigset on the accessibility bus (see atspi_windows_test.py for
the screen, the bus and the fake devices), its speech written to a log, and
the test acts by keys alone and checks what Orca says:

  search   Space on Search Devices: the search's result is spoken
  combo    Tab to the Language box: its choice is read with its name
  tabs     Tab through the 16/16 I/O window: its own controls, among them
           the input LEDs, come before its page tabs
  led      a focused input LED is read with its state in words, and its new
           state is spoken when the device's input changes; the input LEDs
           are one stop of Tab: Right reads the next one, Tab goes on to the
           outputs' LED
  chart    Right on the recording chart: the new read-out is spoken
  choice   Down on the recording's duration box: the new choice is spoken
  record   Space on Record channel 1: the recording's start and end are
           spoken

Orca runs in a home of its own with its settings as shipped (speech on);
no speech server is started: Orca logs what it would say, and the log is
what the test reads. A debug window sends a stream of events while it polls
its device, so each window is closed after its checks.
"""

import argparse
import logging
import os
import runpy
import subprocess
import sys
import shutil
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_windows_test import (  # noqa: E402
    FAMILIES, GLib, app_named, bring_to_front, close_by_keyboard, device_table, end_group, fail, failures, find,
    focused, open_device_row, pump, press, pyatspi, search_button, select_page, set_device_values, start_lab, state,
    stop_lab, tab_to, text_of, wait_connected, wait_for, windows_of)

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


def start_orca(home, log):
    """Orca with the settings it ships with, in a home of its own; its speech
    goes to `log`. No speech server: its client is told of none and may
    start none, and Orca still logs each line it speaks."""
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_DATA_HOME=os.path.join(home, "data"), XDG_CACHE_HOME=os.path.join(home, "cache"),
               SPEECHD_ADDRESS="unix_socket:" + os.path.join(home, "no-speech-server"), SPEECHD_CMD="/bin/false")
    return subprocess.Popen([sys.executable, os.path.abspath(__file__), "--orca-log", log], env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)


def run_orca(log):
    """Runs /usr/bin/orca in this process, its speech logger also writing
    each line to `log` as it is said."""
    from orca import speech  # noqa: F401  (makes Orca's speech logger)
    handler = logging.FileHandler(log, encoding="utf-8")
    handler.setFormatter(logging.Formatter("%(message)s"))
    logging.getLogger("speech").addHandler(handler)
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
    mark = speech.mark()
    press("space")
    speech.wait("the recording's start", mark, lambda line: "Recording channel 1" in line or "正在录制通道1" in line)
    speech.wait("the recording's end", mark, lambda line: "Channel 1 recorded" in line or "通道1录制完成" in line, 90)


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
        wait_for("Orca to start", lambda: speech.lines(), 120)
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
        mark = speech.mark()
        window = open_window(app, main_window, "io16")
        if window is not None:
            led = "输入DI0状态灯"
            check_led(speech, window, control, led, check_tabs(speech, window, led, mark), mark)
            check_led_group(speech, window, led, "输入DI1状态灯", "输出DQ0状态灯")
            close_by_keyboard(app, window)
        window = open_window(app, main_window, "encoder")
        if window is not None:
            check_chart_and_recording(speech, window)
            close_by_keyboard(app, window)
    except (TimeoutError, GLib.GError) as error:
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
