#!/usr/bin/python3
"""The desktop program as a screen reader finds it, over AT-SPI, with Orca reading along.

Run by gui-accessibility.sh inside a D-Bus session of its own, on an X server of its own.
Starts Orca, then the program; reads the main window's tree (names, relations, the chart's
bars), starts a test with the keyboard alone, and waits until the chart holds the scores and
Orca has spoken the integer score.
Usage: gui-accessibility.py QUORVEL SCRATCH
"""

import os
import re
import subprocess
import sys
import time

import pyatspi

quorvel, scratch = sys.argv[1:3]
children = []


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def wait_for(seconds, what, probe):
    deadline = time.monotonic() + seconds
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            fail("timed out after %d s waiting for %s" % (seconds, what))
        time.sleep(0.2)


def start(command, log, **options):
    # The kernel ends each child should this script die without its cleanup.
    child = subprocess.Popen(["setpriv", "--pdeathsig", "KILL", "--"] + command,
                             stdout=log, stderr=subprocess.STDOUT, **options)
    children.append(child)
    return child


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

    speech_file = os.path.join(scratch, "orca-debug.out")
    orca_log = open(os.path.join(scratch, "orca.log"), "w")
    # Without a voice: Orca still writes each thing it would say into its debug file, and no
    # speech server (which may hang without a sound card) holds its events up.
    start(["orca", "--replace", "--disable", "speech", "-u", os.path.join(scratch, "orca-prefs"),
           "--debug-file", speech_file], orca_log, env=environment)
    desktop = pyatspi.Registry.getDesktop(0)

    def application(name):
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == name:
                return app
        return None

    wait_for(60, "Orca on the accessibility bus", lambda: application("orca"))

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

    # The keyboard alone: the window takes the X input focus, Space presses the focused button.
    window_id = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Quorvel$"],
                               capture_output=True, text=True, timeout=20).stdout.split()
    check(len(window_id) == 1, "windows titled Quorvel: %r" % window_id)
    subprocess.run(["xdotool", "windowfocus", "--sync", window_id[0]], timeout=20, check=True)
    start_button = find(window, pyatspi.ROLE_PUSH_BUTTON, "Начать тест")
    wait_for(20, "\"Начать тест\" to have the focus",
             lambda: start_button.getState().contains(pyatspi.STATE_FOCUSED))
    subprocess.run(["xdotool", "key", "--window", window_id[0], "space"], timeout=20,
                   check=True)

    record = os.path.join(scratch, "Quorvel.txt")
    wait_for(240, "the run to write \"Quorvel.txt\"",
             lambda: program.poll() is None and os.path.getsize(record) > 0
             if os.path.exists(record) else None)
    own = wait_for(30, "the chart to hold the scores",
                   lambda: [value for _, value in bars(chart)[:3]]
                   if all(value > 0 for _, value in bars(chart)[:3]) else None)
    with open(record, encoding="cp1251") as text:
        logged = [int(line.rsplit(": ", 1)[1]) for line in text.read().splitlines()[1:4]]
    check(own == logged, "the chart's bars %r, the record's scores %r" % (own, logged))
    check("ваш ЦП %d, эталон 654." % own[0] in chart.description,
          "the chart's description after the run: " + chart.description)

    # Orca's debug file holds each thing it speaks.
    def spoken():
        with open(speech_file, errors="replace") as debug:
            for line in debug:
                if "SPEECH OUTPUT" in line and "Тест завершён" in line and re.search(
                        r"ваш ЦП %d\b" % own[0], line):
                    return line.strip()
        return None

    print("Orca spoke: " + wait_for(30, "Orca to speak the integer score %d" % own[0], spoken))


try:
    main()
finally:
    for child in reversed(children):
        child.terminate()
        try:
            child.wait(10)
        except subprocess.TimeoutExpired:
            child.kill()
