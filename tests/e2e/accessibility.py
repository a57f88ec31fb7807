#!/usr/bin/python3
"""What a screen reader sees of the settings window, read through AT-SPI.

    accessibility.py PID [fresh|right-stored|options]

On a fresh settings store: checks the accessible names and roles of the window's controls, that
each value label is announced with its slider, the Tab order, and that every control works from
the keyboard (keys sent with xdotool). With "Right" stored: that Tab enters the option group at
the selected button. With "options" (the program asked for its options with --options): that
the settings window reads as a frame and the options dialog as a dialog, both by their titles,
and that the dialog's boxes work through their accessible actions, as a screen reader drives
them. Prints one PASS or FAIL line per check; exits non-zero on a failure.
Needs Debian's python3-pyatspi, the accessibility bus on the session bus, and the program
started with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1.
"""

import os
import subprocess
import sys
import time

import pyatspi

WINDOW = "Glintrow Software"
OPTIONS = "Glintrow Options"
CHECK_BOX = "check box"
SLIDER = "slider"
RADIO = "radio button"
BUTTON = "push button"
LABEL = "label"
GROUP = "panel"

# (role, name) of every control; the frames are groups named by their titles.
CONTROLS = [
    (GROUP, "Line Width"),
    (SLIDER, "Line Width"),
    (GROUP, "Line Thickness"),
    (SLIDER, "Line Thickness"),
    (GROUP, "Mouse Position Relative To Line"),
    (RADIO, "Left"),
    (RADIO, "Right"),
    (BUTTON, "Select Color"),
    (BUTTON, "Start Using Glintrow"),
]
# Both slider groups carry a "Min." and a "Max." label.
END_LABELS = {"Min.": 2, "Max.": 2}

# The stored defaults on a fresh settings store.
WIDTH_SLIDER = (SLIDER, "Line Width")
THICKNESS_SLIDER = (SLIDER, "Line Thickness")
LEFT = (RADIO, "Left")
RIGHT = (RADIO, "Right")
SELECT_COLOR = (BUTTON, "Select Color")
START = (BUTTON, "Start Using Glintrow")
STOP = (BUTTON, "Turn Off Line")

# Tab order from the first control; the option group is entered at its selected button.
TAB_ORDER = [WIDTH_SLIDER, THICKNESS_SLIDER, LEFT, SELECT_COLOR, START, WIDTH_SLIDER]

failures = 0


def report(ok, description, detail=""):
    global failures
    if ok:
        print(f"PASS: {description}")
    else:
        failures += 1
        print(f"FAIL: {description}" + (f" ({detail})" if detail else ""))
    sys.stdout.flush()
    return ok


def wait_for(predicate, seconds=3.0):
    """The predicate's last result, polled until it is true or the time is up."""
    deadline = time.monotonic() + seconds
    while True:
        result = predicate()
        if result or time.monotonic() >= deadline:
            return result
        time.sleep(0.05)


def active_window_name():
    found = subprocess.run(["xdotool", "getactivewindow", "getwindowname"],
                           capture_output=True, text=True)
    return found.stdout.strip() if found.returncode == 0 else None


def press(*keys):
    subprocess.run(["xdotool", "key", "--delay", "50", *keys], check=True)


def application(pid):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def fresh(app):
    # The client keeps what it read; states and names change under it as keys go in.
    app.clear_cache()
    return app


def descendants(accessible):
    for child in accessible:
        if child is None:
            continue
        yield child
        yield from descendants(child)


def key_of(accessible):
    return (accessible.getRoleName(), accessible.name)


def has_state(accessible, state):
    return accessible.getState().contains(state)


class Window:
    def __init__(self, app):
        self.app = app

    def top(self, name):
        for child in fresh(self.app):
            if child is not None and child.name == name and has_state(child, pyatspi.STATE_SHOWING):
                return child
        return None

    def settings(self):
        return self.top(WINDOW)

    def controls(self, title=WINDOW):
        window = self.top(title)
        return list(descendants(window)) if window else []

    def find(self, key, title=WINDOW):
        return next((c for c in self.controls(title) if key_of(c) == key), None)

    def focused(self):
        focused = (c for c in self.controls() if has_state(c, pyatspi.STATE_FOCUSED))
        return next((key_of(c) for c in focused), None)

    def focus_is(self, key):
        return wait_for(lambda: self.focused() == key)

    def checked(self, key):
        control = self.find(key)
        return control is not None and has_state(control, pyatspi.STATE_CHECKED)

    def checked_in(self, key, title=OPTIONS):
        control = self.find(key, title)
        return control is not None and has_state(control, pyatspi.STATE_CHECKED)


def labels_of(control):
    """Texts of the labels that label the control, not counting its group's title."""
    texts = []
    for relation in control.getRelationSet():
        if relation.getRelationType() != pyatspi.RELATION_LABELLED_BY:
            continue
        for i in range(relation.getNTargets()):
            target = relation.getTarget(i)
            if target.getRoleName() == LABEL:
                texts.append(target.name)
    return texts


def check_tree(window):
    found = [key_of(c) for c in window.controls()]
    for role, name in CONTROLS:
        report((role, name) in found, f'"{name}" is a {role}', f"found {found}")
    for name, count in END_LABELS.items():
        seen = found.count((LABEL, name))
        report(seen == count, f'{count} labels "{name}"', f"found {seen}")

    unnamed = [
        c.getRoleName()
        for c in window.controls()
        if has_state(c, pyatspi.STATE_FOCUSABLE) and not c.name.strip()
    ]
    report(not unnamed, "every control that takes the focus has a name", f"unnamed: {unnamed}")


def check_value_label(window, slider_key, text):
    """The slider is labelled by its value label, which reads `text`, and says it as its
    description."""
    slider = window.find(slider_key)
    if slider is None:
        return f"no {slider_key}"
    labels = labels_of(slider)
    if text not in labels:
        return f"labelled by {labels}"
    if slider.description != text:
        return f'description "{slider.description}"'
    return ""


def slider_value(window, key):
    slider = window.find(key)
    return None if slider is None else int(slider.queryValue().currentValue)


def check_slider_keys(window, key, start, prefix_after_change):
    """Right and Left step the focused slider by one; its value label follows."""
    press("Right")
    moved = wait_for(lambda: slider_value(window, key) == start + 1)
    report(moved, f'Right raises "{key[1]}" to {start + 1}', f"value {slider_value(window, key)}")
    text = f"{prefix_after_change}{start + 1}"
    announced = wait_for(lambda: not check_value_label(window, key, text))
    report(announced, f'"{key[1]}" is announced with "{text}"',
           check_value_label(window, key, text))
    press("Left")
    back = wait_for(lambda: slider_value(window, key) == start)
    report(back, f'Left brings "{key[1]}" back to {start}', f"value {slider_value(window, key)}")


def main():
    pid = int(sys.argv[1])
    phase = sys.argv[2] if len(sys.argv) > 2 else "fresh"
    app = wait_for(lambda: application(pid), 15)
    if not report(app is not None, "the program is on the accessibility bus"):
        return 1
    window = Window(app)
    if not report(wait_for(window.settings, 10) is not None, f'a window "{WINDOW}" is showing'):
        return 1

    if phase == "right-stored":
        right_stored(window)
    elif phase == "options":
        options(window)
    else:
        fresh_store(window)
    print("accessibility.py: every check ran")
    return 1 if failures else 0


def fresh_store(window):
    role = window.settings().getRoleName()
    report(role == "frame", f'"{WINDOW}" is announced as a window (a frame)', f"role {role}")
    check_tree(window)
    for key, text in ((WIDTH_SLIDER, "Width = 1000"), (THICKNESS_SLIDER, "Thickness = 2")):
        problem = check_value_label(window, key, text)
        report(not problem, f'"{key[1]}" is announced with its value label "{text}"', problem)

    # ---- Tab order ----
    if not report(window.focus_is(TAB_ORDER[0]), "the focus starts on \"Line Width\"",
                  f"focus on {window.focused()}"):
        return
    for before, after in zip(TAB_ORDER, TAB_ORDER[1:]):
        press("Tab")
        report(window.focus_is(after), f'Tab from "{before[1]}" goes to "{after[1]}"',
               f"focus on {window.focused()}")
    backwards = list(reversed(TAB_ORDER))
    for before, after in zip(backwards, backwards[1:]):
        press("shift+Tab")
        report(window.focus_is(after), f'Shift+Tab from "{before[1]}" goes to "{after[1]}"',
               f"focus on {window.focused()}")

    # ---- every control from the keyboard ----
    check_slider_keys(window, WIDTH_SLIDER, 1000, "Width = ")
    press("Tab")
    window.focus_is(THICKNESS_SLIDER)
    check_slider_keys(window, THICKNESS_SLIDER, 2, "Height = ")

    press("Tab")
    window.focus_is(LEFT)
    press("Down")
    report(wait_for(lambda: window.checked(RIGHT) and not window.checked(LEFT)),
           'Down in the option group selects "Right" and clears "Left"')
    report(window.focus_is(RIGHT), 'the focus follows to "Right"', f"focus on {window.focused()}")
    press("Up")
    report(wait_for(lambda: window.checked(LEFT) and not window.checked(RIGHT)),
           'Up selects "Left" again and clears "Right"')

    press("Tab")
    window.focus_is(SELECT_COLOR)
    press("space")
    dialog = wait_for(lambda: window.top("Select Color"), 5)
    report(dialog is not None, 'Space on "Select Color" opens the colour dialog')
    # It shows to the screen reader before it takes the keys; a slow start (a sanitizer build
    # on a busy machine) would lose the Escape.
    wait_for(lambda: active_window_name() == "Select Color", 10)
    press("Escape")
    report(wait_for(lambda: window.top("Select Color") is None, 5),
           "Escape closes the colour dialog")
    report(window.focus_is(SELECT_COLOR), 'the focus returns to "Select Color"',
           f"focus on {window.focused()}")

    press("Tab")
    window.focus_is(START)
    press("space")
    report(window.focus_is(STOP), 'Space on the start button turns the line on: "Turn Off Line"',
           f"focus on {window.focused()}")
    press("space")
    report(window.focus_is(START), 'Space again turns it off: "Start Using Glintrow"',
           f"focus on {window.focused()}")

    # ---- entering the option group at its selected button ----
    press("Tab", "Tab", "Tab")
    window.focus_is(LEFT)
    press("Down")
    wait_for(lambda: window.checked(RIGHT))
    press("shift+Tab")
    window.focus_is(THICKNESS_SLIDER)
    press("Tab")
    report(window.focus_is(RIGHT), 'after choosing "Right", Tab from "Line Thickness" goes to it',
           f"focus on {window.focused()}")
    press("Tab")
    window.focus_is(SELECT_COLOR)
    press("shift+Tab")
    report(window.focus_is(RIGHT),
           'after choosing "Right", Shift+Tab from "Select Color" goes to it',
           f"focus on {window.focused()}")


def right_stored(window):
    """A start with "Right" stored: Tab enters the option group at the selected button."""
    report(window.checked(RIGHT) and not window.checked(LEFT), '"Right" is selected as stored')
    if not report(window.focus_is(WIDTH_SLIDER), 'the focus starts on "Line Width"',
                  f"focus on {window.focused()}"):
        return
    press("Tab", "Tab")
    report(window.focus_is(RIGHT), 'Tab from "Line Thickness" goes to the selected "Right"',
           f"focus on {window.focused()}")
    report(window.checked(RIGHT), 'passing through the option group leaves "Right" selected')
    # Back to the start, then the other way round.
    for _ in range(len(TAB_ORDER)):
        if window.focused() == WIDTH_SLIDER:
            break
        press("shift+Tab")
        time.sleep(0.1)
    press("shift+Tab", "shift+Tab", "shift+Tab")
    report(window.focus_is(RIGHT), 'Shift+Tab from "Select Color" goes to the selected "Right"',
           f"focus on {window.focused()}")


def click(window, key):
    """The control's first accessible action (a click or a toggle), as a screen reader does it."""
    control = window.find(key, OPTIONS)
    if control is None:
        return False
    control.queryAction().doAction(0)
    return True


def options(window):
    """The options dialog that --options opened, driven through its accessible names."""
    dialog = wait_for(lambda: window.top(OPTIONS), 10)
    if not report(dialog is not None, f'a window "{OPTIONS}" is showing'):
        return
    report(dialog.getRoleName() == "dialog", f'"{OPTIONS}" is announced as a dialog',
           f"role {dialog.getRoleName()}")
    role = window.settings().getRoleName()
    report(role == "frame", f'"{WINDOW}" is announced as a frame', f"role {role}")

    found = [key_of(c) for c in window.controls(OPTIONS)]
    start, line_on = (CHECK_BOX, "Start with the desktop"), (CHECK_BOX, "Switch the line on at start")
    for key in (start, line_on, (BUTTON, "Close")):
        report(key in found, f'"{key[1]}" is a {key[0]}', f"found {found}")
    report(any(name == "Shortcut" for _, name in found), 'the shortcut field is named "Shortcut"',
           f"found {found}")
    unnamed = [c.getRoleName() for c in window.controls(OPTIONS)
               if has_state(c, pyatspi.STATE_FOCUSABLE) and not c.name.strip()]
    report(not unnamed, "every control of the options that takes the focus has a name",
           f"unnamed: {unnamed}")

    entry = os.path.join(os.environ["XDG_CONFIG_HOME"], "autostart",
                         "example.glintrow.Glintrow.desktop")
    for round in (1, 2):
        click(window, start)
        report(wait_for(lambda: os.path.exists(entry)) and window.checked_in(start),
               f'"Start with the desktop" clicked: ticked, the entry written ({round})')
        click(window, start)
        report(wait_for(lambda: not os.path.exists(entry)) and not window.checked_in(start),
               f'clicked again: unticked, the entry removed ({round})')
    click(window, line_on)
    report(wait_for(lambda: window.checked_in(line_on)), '"Switch the line on at start" is ticked')
    click(window, (BUTTON, "Close"))
    report(wait_for(lambda: window.top(OPTIONS) is None, 5), '"Close" closes the dialog')


if __name__ == "__main__":
    sys.exit(main())
