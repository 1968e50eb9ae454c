"""As a screen reader sees the program, through the AT-SPI accessibility bus: finds the
application named zylcrew and its text box named "Nome do Tripulante", prints the name box's
text, then carries out each step named on the command line:
  page:NAME   presses the navigator's button NAME through its "Press" action and prints the
              name box's text once it has changed;
  press:NAME  presses the button NAME through its "Press" action;
  type:TEXT   puts TEXT in the name box through its editable text;
  boundaries  asks the name box for the text at, before and after offsets 0, the middle, the
              end and past the end, by every boundary, for the character there and for the
              attribute run there; each answer must come within 10 seconds, and the name box
              must still tell its text afterwards.
Exits non-zero, saying why, when something cannot be found or done."""
import sys
import threading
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


def action_names(button):
    action = button.queryAction()
    return [action.getName(index) for index in range(action.nActions)]


def press(button):
    # A button offers its action once it is enabled, which the press before may do a moment
    # later, as a pressed button clicks when its press has been shown.
    wait_for("Press action of '%s'" % button.name,
             lambda: True if "Press" in action_names(button) else None)
    if not button.queryAction().doAction(action_names(button).index("Press")):
        fail("the Press action of '%s' failed" % button.name)


def answer_within(seconds, what, call):
    """The value of call(), made on a thread of its own; fails when it has not come in time."""
    result = {}

    def ask():
        try:
            result["value"] = call()
        except Exception as error:  # an answer all the same: the error is reported below
            result["error"] = error

    asker = threading.Thread(target=ask, daemon=True)
    asker.start()
    asker.join(seconds)
    if asker.is_alive():
        fail("no answer within %d seconds to %s" % (seconds, what))
    if "error" in result:
        fail("%s failed: %s" % (what, result["error"]))
    return result["value"]


BOUNDARIES = {
    "CHAR": pyatspi.TEXT_BOUNDARY_CHAR,
    "WORD_START": pyatspi.TEXT_BOUNDARY_WORD_START,
    "WORD_END": pyatspi.TEXT_BOUNDARY_WORD_END,
    "SENTENCE_START": pyatspi.TEXT_BOUNDARY_SENTENCE_START,
    "SENTENCE_END": pyatspi.TEXT_BOUNDARY_SENTENCE_END,
    "LINE_START": pyatspi.TEXT_BOUNDARY_LINE_START,
    "LINE_END": pyatspi.TEXT_BOUNDARY_LINE_END,
}


def ask_every_boundary(name_box):
    text = name_box.queryText()
    shown = text_of(name_box)
    length = len(shown)
    offsets = (0, length // 2, length, length + 5)
    for offset in offsets:
        for boundary_name, boundary in BOUNDARIES.items():
            for query in ("getTextAtOffset", "getTextBeforeOffset", "getTextAfterOffset"):
                what = "%s(%d, %s)" % (query, offset, boundary_name)
                piece, start, end = answer_within(
                    10, what, lambda: getattr(text, query)(offset, boundary))
                if start >= 0 and piece != shown[start:end]:
                    fail("%s gave '%s' at %d..%d of '%s'" % (what, piece, start, end, shown))
                print("%s = ('%s', %d, %d)" % (what, piece, start, end), file=sys.stderr)
        answer_within(10, "getCharacterAtOffset(%d)" % offset, lambda: text.getCharacterAtOffset(offset))
    for offset in offsets:
        _, start, end = answer_within(10, "getAttributeRun(%d)" % offset,
                                      lambda: text.getAttributeRun(offset, True))
        if (start, end) != (0, length):
            fail("getAttributeRun(%d) covers %d..%d of %d characters" % (offset, start, end, length))
    if answer_within(10, "the name box's text afterwards", lambda: text_of(name_box)) != shown:
        fail("the name box's text changed")


def main():
    app = wait_for("application named zylcrew", application)
    name_box = wait_for("text box named 'Nome do Tripulante'",
                        lambda: descendant(app, pyatspi.ROLE_TEXT, "Nome do Tripulante"))
    shown = wait_for("name in the name box", lambda: text_of(name_box) or None)
    print(shown, flush=True)
    for step in sys.argv[1:]:
        kind, _, argument = step.partition(":")
        if kind == "boundaries":
            ask_every_boundary(name_box)
            continue
        if kind == "type":
            if not name_box.queryEditableText().setTextContents(argument):
                fail("the name box took no text")
            wait_for("'%s' in the name box" % argument,
                     lambda: True if text_of(name_box) == argument else None)
            continue
        button = wait_for("button named '%s'" % argument,
                          lambda: descendant(app, pyatspi.ROLE_PUSH_BUTTON, argument))
        press(button)
        if kind == "page":
            before = shown
            shown = wait_for("new name after '%s'" % argument,
                             lambda: text_of(name_box) if text_of(name_box) != before else None)
            print(shown, flush=True)

main()
