"""As a screen reader sees the program, through the AT-SPI accessibility bus: finds the
application named zylcrew, its text box named "Nome do Tripulante" and the navigator's
buttons by their names, then for each button named on the command line presses it through
its "Press" action and prints the name box's text once it has changed (the first line is the
text before any press). Exits non-zero, saying why, when something cannot be found or done."""
import sys
import time

import pyatspi


def fail(message):
    print("screen_reader.py: " + message, file=sys.stderr)
    sys.exit(1)


def wait_for(what, find, seconds=15):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = find()
        if found is not None:
            return found
        time.sleep(0.2)
    fail("no " + what + " within %d seconds" % seconds)


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        app = desktop.getChildAtIndex(index)
        if app is not None and app.name == "zylcrew":
            return app
    return None


def descendant(node, role, name):
    return pyatspi.findDescendant(node, lambda a: a.getRole() == role and a.name == name)


def text_of(node):
    return node.queryText().getText(0, -1)


def press(button):
    action = button.queryAction()
    names = [action.getName(index) for index in range(action.nActions)]
    if "Press" not in names:
        fail("button '%s' has no Press action, only %s" % (button.name, names))
    if not action.doAction(names.index("Press")):
        fail("the Press action of '%s' failed" % button.name)


def main():
    app = wait_for("application named zylcrew", application)
    name_box = wait_for("text box named 'Nome do Tripulante'",
                        lambda: descendant(app, pyatspi.ROLE_TEXT, "Nome do Tripulante"))
    shown = wait_for("name in the name box", lambda: text_of(name_box) or None)
    print(shown, flush=True)
    for button_name in sys.argv[1:]:
        button = wait_for("button named '%s'" % button_name,
                          lambda: descendant(app, pyatspi.ROLE_PUSH_BUTTON, button_name))
        press(button)
        before = shown
        shown = wait_for("new name after '%s'" % button_name,
                         lambda: text_of(name_box) if text_of(name_box) != before else None)
        print(shown, flush=True)


main()
