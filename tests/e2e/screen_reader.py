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
  texts       puts each text of tests/support/accessible_texts.json in the name box and in
              "Pasta aberta", and with each, and with the drive box "Unidades" as it is, asks
              every boundary at, before and after every offset from -2 to past the end, and the
              character there; each answer must come within 100 ms (a slower one is asked again,
              up to three tries), be a piece of the text, and the box must
              still tell its text afterwards. Prints the slowest answer's time.
Exits non-zero, saying why, when something cannot be found or done."""
import json
import os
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


class Watchdog:
    """Ends the test, saying which request it was, when a request has had no answer within
    `seconds`: a program that never answers holds the asking thread for good."""

    def __init__(self, seconds):
        self.seconds = seconds
        self.lock = threading.Lock()
        self.request = None
        self.started = 0.0
        threading.Thread(target=self.watch, daemon=True).start()

    def watch(self):
        while True:
            time.sleep(0.05)
            with self.lock:
                if self.request is not None and time.monotonic() - self.started > self.seconds:
                    print("screen_reader.py: no answer within %d seconds to %s" % (self.seconds, self.request),
                          file=sys.stderr, flush=True)
                    os._exit(1)

    def ask(self, what, call):
        """The value of call() and the seconds it took; an error reply is an answer too."""
        with self.lock:
            self.request = what
            self.started = time.monotonic()
        try:
            value = call()
        except Exception as error:
            value = error
        taken = time.monotonic() - self.started
        with self.lock:
            self.request = None
        return value, taken


BOUND = 0.1


class Asker:
    def __init__(self):
        self.watchdog = Watchdog(5)
        self.slowest = (0.0, "nothing")
        self.requests = 0
        self.asked_again = 0

    def ask(self, what, call):
        """The answer to a request, which must come within BOUND in one of three tries: a
        machine busy with other work holds up one answer now and then, a slow answer every
        time."""
        value, taken = self.watchdog.ask(what, call)
        for _ in range(2):
            if taken <= BOUND:
                break
            print("%s took %.0f ms; asked again" % (what, taken * 1000), file=sys.stderr)
            self.asked_again += 1
            value, taken = self.watchdog.ask(what, call)
        if taken > BOUND:
            fail("%s took over %.0f ms three times" % (what, BOUND * 1000))
        self.requests += 1
        if taken > self.slowest[0]:
            self.slowest = (taken, what)
        return value


def units(text):
    """The text as Qt counts its offsets, in UTF-16 code units."""
    return text.encode("utf-16-le", "surrogatepass")


def between(text, start, end):
    return units(text)[2 * start:2 * end].decode("utf-16-le", "surrogatepass")


def ask_every_offset(asker, box, shown):
    text = box.queryText()
    length = len(units(shown)) // 2
    if asker.ask("characterCount of '%s'" % box.name, lambda: text.characterCount) != length:
        fail("'%s' counts %s characters in '%s'" % (box.name, text.characterCount, shown))
    for boundary_name, boundary in BOUNDARIES.items():
        for offset in range(-2, length + 3):
            for query in ("getTextAtOffset", "getTextBeforeOffset", "getTextAfterOffset"):
                what = "%s(%d, %s) of '%s' holding '%s'" % (query, offset, boundary_name, box.name, shown)
                answer = asker.ask(what, lambda: getattr(text, query)(offset, boundary))
                if isinstance(answer, Exception):
                    fail("%s failed: %s" % (what, answer))
                piece, start, end = answer
                if not 0 <= start <= end <= length or piece != between(shown, start, end):
                    fail("%s gave '%s' at %d..%d" % (what, piece, start, end))
    for offset in range(-1, length + 3):
        asker.ask("getCharacterAtOffset(%d) of '%s' holding '%s'" % (offset, box.name, shown),
                  lambda: text.getCharacterAtOffset(offset))
    if asker.ask("the text of '%s' afterwards" % box.name, lambda: text_of(box)) != shown:
        fail("'%s' no longer tells '%s'" % (box.name, shown))


def ask_every_text(app):
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support",
                           "accessible_texts.json"), encoding="utf-8") as table:
        samples = json.load(table)
    asker = Asker()
    for box_name in ("Nome do Tripulante", "Pasta aberta"):
        box = wait_for("text box named '%s'" % box_name,
                       lambda: descendant(app, pyatspi.ROLE_TEXT, box_name))
        for sample in samples:
            try:
                sample["text"].encode("utf-8")
            except UnicodeEncodeError:
                continue  # a lone surrogate cannot travel over the bus
            if not box.queryEditableText().setTextContents(sample["text"]):
                fail("'%s' took no text" % box_name)
            wait_for("'%s' in '%s'" % (sample["name"], box_name),
                     lambda: True if text_of(box) == sample["text"] else None)
            ask_every_offset(asker, box, sample["text"])
    drives = wait_for("combo box named 'Unidades'", lambda: descendant(app, pyatspi.ROLE_COMBO_BOX, "Unidades"))
    ask_every_offset(asker, drives, text_of(drives))
    print("%d requests, %d asked again; the slowest answer taken took %.1f ms: %s"
          % (asker.requests, asker.asked_again, asker.slowest[0] * 1000, asker.slowest[1]), file=sys.stderr)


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
        if kind == "texts":
            ask_every_text(app)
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
