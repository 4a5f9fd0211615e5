"""Drives ombrivale-app through AT-SPI as a screen reader user would: signs in, searches the
catalog, opens an access, and checks that the session program was started for it.

Usage: sign_in_search_open.py APP_PID LAUNCH_RECORD_FOLDER (run by run.sh, inside Xvfb and a
private D-Bus session)."""

import os
import subprocess
import sys
import time

import pyatspi

APP_PID = int(sys.argv[1])
LAUNCHES = sys.argv[2]


def eventually(what, condition, seconds=30):
    """The condition's value as soon as it has one, looking again every tenth of a second."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            value = condition()
        except Exception:  # the tree changes under our feet while the window redraws
            value = None
        if value:
            return value
        time.sleep(0.1)
    sys.exit(f"gave up waiting for {what}")


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.get_process_id() == APP_PID:
            return app
    return None


def descendants(node):
    """Every accessible below the node that is showing."""
    found = []
    stack = [node]
    while stack:
        current = stack.pop()
        for index in range(current.childCount):
            child = current.getChildAtIndex(index)
            if child is None:
                continue
            found.append(child)
            stack.append(child)
    return found


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def controls(role, name=None):
    app = application()
    if app is None:
        return []
    return [node for node in descendants(app)
            if node.getRole() == role and (name is None or node.name == name) and showing(node)]


def press(node):
    actions = node.queryAction()
    for index in range(actions.nActions):
        if actions.getName(index).lower() in ("press", "click"):
            actions.doAction(index)
            return
    sys.exit(f"{node.name!r} offers no press action")


# Signed out: the sign-in button of the main window.
sign_in = eventually("the sign-in button", lambda: controls(pyatspi.ROLE_PUSH_BUTTON, "Entrar"))[0]
press(sign_in)

# The stand-in browser completes the login; the catalog of the first workspace shows its cards.
eventually("the catalog", lambda: controls(pyatspi.ROLE_PUSH_BUTTON, "ERP Contábil"))
eventually("the remote desktop's card", lambda: controls(pyatspi.ROLE_PUSH_BUTTON, "Área de trabalho Windows"))

# Search: the field takes the focus through AT-SPI, the keyboard types into it.
search = eventually("the search field", lambda: controls(pyatspi.ROLE_TEXT, "Buscar acessos")
                    or controls(pyatspi.ROLE_ENTRY, "Buscar acessos"))[0]
search.queryComponent().grabFocus()
eventually("the search field's focus", lambda: search.getState().contains(pyatspi.STATE_FOCUSED))
window = subprocess.run(["xdotool", "search", "--pid", str(APP_PID), "--onlyvisible", "--name", "Ombrivale"],
                        check=True, capture_output=True, text=True).stdout.split()[0]
subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)
subprocess.run(["xdotool", "type", "--delay", "60", "windows"], check=True)
eventually("the search to narrow the catalog",
           lambda: not controls(pyatspi.ROLE_PUSH_BUTTON, "ERP Contábil")
           and controls(pyatspi.ROLE_PUSH_BUTTON, "Área de trabalho Windows"))

# Open the access: it has a stored credential, so the session program starts for it at once.
press(controls(pyatspi.ROLE_PUSH_BUTTON, "Área de trabalho Windows")[0])
record = os.path.join(LAUNCHES, "win-desk.json")
eventually("the session program's start", lambda: os.path.exists(record))
print("signed in, searched and opened an access through AT-SPI")
