#!/usr/bin/python3
"""The desktop program as a screen reader user meets it, over AT-SPI, with Orca speaking.

Written against Orca 43.1, Debian 12's, and Qt 6.4. Run by gui-accessibility.sh inside a D-Bus
session of its own, on an X server of its own. Starts Orca with speech on, then the program;
reads the main window's tree (names, relations, the chart's bars); gives the window the focus
and waits until Orca has said "Начать тест"; then starts a test as a user would, three times:
Space, Space again once the first result has been said, and a click on the focused button.
Each time, after the run has written its record to "Quorvel.txt", Orca must say the three
scores of that record.

Orca writes whatever it says into its debug file ("SPEECH OUTPUT: ..."), speech server or not:
where speech-dispatcher finds no sound card, it gives up at once and Orca speaks on into the
file. Orca 43.1 says nothing of a changed description from Qt 6.4 ("bad content sent to
speak()"), and nothing again for a focus event on the object it already has as its focus.
Usage: gui-accessibility.py QUORVEL SCRATCH
"""

import datetime
import os
import re
import subprocess
import sys
import threading
import time
import tty

import pyatspi

ORCA = "Orca 43.1 (Debian 12)"
quorvel, scratch = sys.argv[1:3]
children = []


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def poll(seconds, probe):
    """probe's first true value within the seconds, or None."""
    deadline = time.monotonic() + seconds
    while True:
        value = probe()
        if value or time.monotonic() > deadline:
            return value or None
        time.sleep(0.1)


def wait_for(seconds, what, probe):
    value = poll(seconds, probe)
    if value is None:
        fail("timed out after %d s waiting for %s" % (seconds, what))
    return value


def start(command, log, **options):
    # The kernel ends each child should this script die without its cleanup.
    child = subprocess.Popen(["setpriv", "--pdeathsig", "KILL", "--"] + command,
                             stdout=log, stderr=subprocess.STDOUT, **options)
    children.append(child)
    return child


class Speech:
    """What Orca has said, line by line as it says it, and a copy in orca-debug.out.

    Orca's debug file is a file that Python buffers by the block: a line may wait there until
    Orca has more to write. Given a terminal, Python writes each line at once."""

    def __init__(self, copy):
        self._master, slave = os.openpty()
        tty.setraw(slave)  # no "\r" before each "\n"
        self.terminal = os.ttyname(slave)
        self._slave = slave  # held open, so that reading never ends before Orca has written
        self._copy = open(copy, "w", encoding="utf-8", errors="replace")
        self._lines = []
        self._lock = threading.Lock()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        pending = b""
        while True:
            try:
                chunk = os.read(self._master, 65536)
            except OSError:
                return
            if not chunk:
                return
            pending += chunk
            *whole, pending = pending.split(b"\n")
            text = [line.decode("utf-8", errors="replace") for line in whole]
            self._copy.write("".join(line + "\n" for line in text))
            self._copy.flush()
            with self._lock:
                self._lines += text

    def mark(self):
        """Where the debug file stands now."""
        with self._lock:
            return len(self._lines)

    def spoken(self, since=0):
        """What Orca has said since the mark: (time of day, text) in order."""
        with self._lock:
            lines = self._lines[since:]
        said = []
        for line in lines:
            found = re.match(r"(\d\d):(\d\d):(\d\d\.\d+) - SPEECH OUTPUT: '(.*?)' ?(\{.*\})?$", line)
            if found:
                hours, minutes, seconds, text = found.groups()[:4]
                said.append((int(hours) * 3600 + int(minutes) * 60 + float(seconds), text))
        return said

    def refusals(self, since=0):
        with self._lock:
            return [line for line in self._lines[since:] if "bad content sent to speak" in line]


def process_ids_of_its_own():
    """What starts Orca in a PID namespace of its own, where one can be made.

    An Orca refuses to start beside another of its user, or with --replace kills it, wherever it
    runs: another tree's test may run one at the same time."""
    command = ["unshare", "--pid", "--fork", "--kill-child", "--mount-proc"]
    if os.geteuid() != 0:
        command[1:1] = ["--user", "--map-current-user"]  # D-Bus still knows the user
    try:
        made = subprocess.run(command + ["true"], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, timeout=20).returncode == 0
    except (OSError, subprocess.TimeoutExpired):
        made = False
    return command if made else []


def seconds_of_day(timestamp):
    moment = datetime.datetime.fromtimestamp(timestamp)
    return moment.hour * 3600 + moment.minute * 60 + moment.second + moment.microsecond / 1e6


def tree(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from tree(child)


def find(root, role, name=None):
    found = [node for node in tree(root)
             if node.getRole() == role and (name is None or node.name == name)]
    if len(found) != 1:
        fail("%d objects of role %s named %r, not one: %r"
             % (len(found), pyatspi.Accessible.getRoleName(found[0]) if found else role, name,
                [node.name for node in found]))
    return found[0]


def labels_of(node):
    names = []
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            names += [relation.getTarget(i).name for i in range(relation.getNTargets())]
    return names


def bars(chart):
    read = []
    for i in range(chart.childCount):
        bar = chart.getChildAtIndex(i)
        read.append((bar.name, int(bar.queryValue().currentValue)))
    return read


def check(condition, message):
    if not condition:
        fail(message)


def main():
    environment = dict(os.environ, LC_ALL="C.UTF-8", LANG="C.UTF-8", HOME=scratch,
                       XDG_RUNTIME_DIR=os.path.join(scratch, "runtime"))
    os.makedirs(environment["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)

    # Speech on, as a user has it. Orca starts speech-dispatcher, which keeps its socket and
    # logs under XDG_RUNTIME_DIR; without a sound card its output module fails and it exits.
    speech = Speech(os.path.join(scratch, "orca-debug.out"))
    orca_log = open(os.path.join(scratch, "orca.log"), "w")
    orca = start(process_ids_of_its_own() + ["orca", "-u", os.path.join(scratch, "orca-prefs"),
                                             "--debug-file", speech.terminal],
                 orca_log, env=environment)
    desktop = pyatspi.Registry.getDesktop(0)

    def application(name):
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == name:
                return app
        return None

    def orca_ready():
        if orca.poll() is not None:
            fail("Orca ended early with status %d" % orca.returncode)
        return application("orca")

    wait_for(60, "Orca on the accessibility bus", orca_ready)

    quorvel_log = open(os.path.join(scratch, "quorvel.log"), "w")
    # Qt turns its bridge on by itself when a screen reader runs; a test does not rely on it.
    program = start([quorvel], quorvel_log, cwd=scratch,
                    env=dict(environment, QT_QPA_PLATFORM="xcb",
                             QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"))

    def main_window():
        if program.poll() is not None:
            fail("quorvel ended early with status %d" % program.returncode)
        app = application("quorvel")
        if app is None:
            return None
        for i in range(app.childCount):
            window = app.getChildAtIndex(i)
            if window is not None and window.name == "Quorvel" and window.childCount > 0:
                return window
        return None

    window = wait_for(60, "the window \"Quorvel\" on the accessibility bus", main_window)

    chart = find(window, pyatspi.ROLE_CHART, "Сравнение с эталоном")
    captions = ["ALU (целочисленные вычисления) (32 бита)",
                "FPU (вычисления с плавающей точкой) (64 бита)",
                "Вычисления с плавающей точкой в ALU (48 бит)"]
    expected = [("Ваш ЦП, %s: 0" % caption, 0) for caption in captions]
    expected += [("Эталон, %s: %d" % (caption, value), value)
                 for caption, value in zip(captions, [654, 336, 67])]
    check(bars(chart) == expected, "the chart's bars before a run: %r" % bars(chart))
    check("эталон 654." in chart.description, "the chart's description: " + chart.description)
    check(chart.getState().contains(pyatspi.STATE_FOCUSABLE), "the chart takes no focus")

    scores = [node for node in tree(window)
              if node.getRole() == pyatspi.ROLE_LABEL and node.name == "--"]
    check(len(scores) == 3, "%d scores shown as --, not three" % len(scores))
    for score in scores:
        check(len([label for label in labels_of(score) if label in
                   [caption + ":" for caption in captions]]) == 1,
              "a score labelled by %r" % labels_of(score))
    combo = find(window, pyatspi.ROLE_COMBO_BOX)
    check("Другой процессор:" in labels_of(combo),
          "the list is labelled by %r" % labels_of(combo))

    # The window takes the X input focus, and Orca says where it is, as it does for a user who
    # switches to the window; only then does the user press a key.
    window_id = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Quorvel$"],
                               capture_output=True, text=True, timeout=20).stdout.split()
    check(len(window_id) == 1, "windows titled Quorvel: %r" % window_id)
    focused = speech.mark()
    subprocess.run(["xdotool", "windowfocus", "--sync", window_id[0]], timeout=20, check=True)
    start_button = find(window, pyatspi.ROLE_PUSH_BUTTON, "Начать тест")
    wait_for(30, "%s to say the focused \"Начать тест\"" % ORCA,
             lambda: any("Начать тест" in text for _, text in speech.spoken(focused)))
    check(start_button.getState().contains(pyatspi.STATE_FOCUSED),
          "Orca said \"Начать тест\", which has not the focus")

    record = os.path.join(scratch, "Quorvel.txt")

    def recorded_runs():
        # Whole records only: five lines each, the last ended.
        if not os.path.exists(record):
            return []
        with open(record, "rb") as data:
            text = data.read()
        if not text.endswith(b"\r\n"):
            return []
        lines = text.decode("cp1251").split("\r\n")[:-1]
        return [[int(line.rsplit(": ", 1)[1]) for line in lines[at + 1:at + 4]]
                for at in range(0, len(lines) - len(lines) % 5, 5)]

    def say_after_run(how, act):
        # The run's scores exist only once it has ended; Orca must say them after its record
        # is written: past the mark of the start, at a time of day not before the record's.
        runs = len(recorded_runs())
        started = speech.mark()
        act()
        logged = wait_for(240, "the run started by %s to write its record" % how,
                          lambda: program.poll() is None
                          and (read := recorded_runs())[runs:] and read[runs])
        written = seconds_of_day(os.stat(record).st_mtime)
        wanted = [re.compile(r"\b%s ваш ЦП %d\b" % (re.escape(caption + ":"), score))
                  for caption, score in zip(captions, logged)]

        def said():
            for when, text in speech.spoken(started):
                if (when - written) % 86400 < 43200 and "Тест завершён" in text \
                        and all(score.search(text) for score in wanted):
                    return text
            return None

        text = poll(30, said)
        if text is None:
            fail("the run started by %s wrote the scores %r, and %s did not say them within"
                 " 30 s; it said:\n  %s\nand refused:\n  %s"
                 % (how, logged, ORCA,
                    "\n  ".join(line for _, line in speech.spoken(started)) or "nothing",
                    "\n  ".join(speech.refusals(started)) or "nothing"))
        return logged, text

    def press_space():
        subprocess.run(["xdotool", "key", "--window", window_id[0], "space"], timeout=20,
                       check=True)

    def click_start():
        check(start_button.getState().contains(pyatspi.STATE_FOCUSED),
              "\"Начать тест\" has not the focus before the click")
        x, y, width, height = start_button.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        subprocess.run(["xdotool", "mousemove", "--sync", str(x + width // 2),
                        str(y + height // 2), "click", "1"], timeout=20, check=True)

    for how, act in [("Space", press_space), ("Space again", press_space),
                     ("a click on the focused button", click_start)]:
        logged, text = say_after_run(how, act)
        print("%s: Orca said: %s" % (how, text))
        own = [value for _, value in bars(chart)[:3]]
        check(own == logged, "the chart's bars %r, the record's scores %r" % (own, logged))
        check("ваш ЦП %d, эталон 654." % own[0] in chart.description,
              "the chart's description after the run: " + chart.description)
        check(start_button.getState().contains(pyatspi.STATE_FOCUSED),
              "\"Начать тест\" lost the focus to the run")


try:
    main()
finally:
    for child in reversed(children):
        child.terminate()
        try:
            child.wait(5)
        except subprocess.TimeoutExpired:
            child.kill()
            child.wait()
