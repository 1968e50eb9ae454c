"""What a screen reader hears of the program, through the AT-SPI accessibility bus.
  listen  prints each event a screen reader follows, one a line, until killed: a notification
          showing ("showing notification: NAME"), and the focus ("focused ROLE: NAME");
          "listening" once it listens.
  states  prints what the controls tell of their state, one a line: the top-level window's role
          and name, the drive box's selected entries, the folder list's open folder, the
          pictures and labels that show."""
import sys

import pyatspi
from gi.repository import GLib


def fail(message):
    print("screen_reader_events.py: " + message, file=sys.stderr)
    sys.exit(1)


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        app = desktop.getChildAtIndex(index)
        if app is not None and app.name == "zylcrew":
            return app
    fail("no application named zylcrew")


def listen():
    def heard(event):
        if not event.detail1:
            return
        try:
            role = event.source.getRole()
            name = event.source.name
        except Exception:  # gone meanwhile: nothing a screen reader could say either
            return
        if event.type.startswith("object:state-changed:showing") and role == pyatspi.ROLE_NOTIFICATION:
            print("showing notification: " + name, flush=True)
        elif event.type.startswith("object:state-changed:focused"):
            print("focused %s: %s" % (event.source.getRoleName(), name), flush=True)

    pyatspi.Registry.registerEventListener(heard, "object:state-changed:showing", "object:state-changed:focused")
    GLib.idle_add(lambda: print("listening", flush=True) and False)
    pyatspi.Registry.start()


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def states():
    app = application()
    window = app.getChildAtIndex(0)
    print("window %s: %s" % (window.getRoleName(), window.name))
    drives = pyatspi.findDescendant(app, lambda a: a.getRole() == pyatspi.ROLE_COMBO_BOX and a.name == "Unidades")
    if drives is None:
        fail("no combo box named 'Unidades'")
    entries = pyatspi.findAllDescendants(drives, lambda a: a.getState().contains(pyatspi.STATE_SELECTED))
    print("drive selected: %d" % len(entries))
    folders = pyatspi.findDescendant(app, lambda a: a.getRole() == pyatspi.ROLE_LIST and a.name == "Pastas")
    if folders is None:
        fail("no list named 'Pastas'")
    for entry in pyatspi.findAllDescendants(folders, lambda a: a.name.endswith(", pasta aberta")):
        print("folder " + entry.name)
    for node in pyatspi.findAllDescendants(app, lambda a: a.getRole() in (pyatspi.ROLE_IMAGE, pyatspi.ROLE_LABEL)
                                           and showing(a)):
        print("showing %s: %s" % (node.getRoleName(), node.name))
    picture = pyatspi.findDescendant(app, lambda a: a.getRole() == pyatspi.ROLE_IMAGE and a.name == "Imagens em disco")
    print("'Imagens em disco' in: %s" % picture.parent.name)


{"listen": listen, "states": states}[sys.argv[1]]()
