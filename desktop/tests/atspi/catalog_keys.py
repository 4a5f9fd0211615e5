"""Walks a catalog taller than the window with the arrow keys alone, in the grid and in the list, as
a keyboard and screen reader user would, following the focus as a screen reader does (the
accessibility bridge's focus events): every heading and card is reached in the order shown, each
whole on screen when it takes the keyboard. Then takes an access out of the favourites and hears the
keyboard stay with the access, and hears what a search found.

Usage: catalog_keys.py APP_PID (run by run.sh after the other scripts, on a fresh start of the
application, signed out)."""

import json
import os
import sys
import urllib.request

import pyatspi
from gi.repository import Atspi

from driving import Announcements, App, act, eventually, handle_events, heading, press, requests_to, showing

APP_PID = int(sys.argv[1])
SERVICE = os.environ["OMBRIVALE_API_URL"]
app = App(APP_PID)


def accesses(prefix, category, count, favorites=()):
    return [{"id": f"{prefix.lower()}-{n}", "name": f"{prefix} {n:02d}", "type": "rdp", "online": True,
             "favorite": n in favorites, **({"category": category} if category else {})}
            for n in range(1, count + 1)]


APPS = {"id": "cat-apps", "name": "Aplicativos", "position": 0}
BANKS = {"id": "cat-banks", "name": "Bancos", "position": 1}
SERVERS = {"id": "cat-servers", "name": "Servidores", "position": 2}
CATALOG = (accesses("App", APPS, 13, favorites=(2,)) + accesses("Banco", BANKS, 1)
           + accesses("Servidor", SERVERS, 18, favorites=(5,)) + accesses("Estacao", None, 6, favorites=(3,)))
SECTIONS = [("Favoritos", ["App 02", "Estacao 03", "Servidor 05"]),
            ("Aplicativos", [f"App {n:02d}" for n in range(1, 14)]),
            ("Bancos", ["Banco 01"]),
            ("Servidores", [f"Servidor {n:02d}" for n in range(1, 19)]),
            ("Outros acessos", [f"Estacao {n:02d}" for n in range(1, 7)])]

request = urllib.request.Request(SERVICE + "/__control/fixture", method="POST", headers={"Content-Type": "application/json"},
                                 data=json.dumps({"context": {
                                     "user": {"name": "Ana Souza", "email": "ana@example.com"},
                                     "organizations": [{"alias": "big", "name": "Grande", "workspaceProvisioned": True}]},
                                     "catalogs": {"big": {"items": CATALOG}}}).encode())
urllib.request.urlopen(request).close()


class Focus:
    """What holds the keyboard, as the bridge's focus events tell a screen reader."""

    def __init__(self):
        self.node = None
        self.listener = Atspi.EventListener.new(self._changed)
        self.listener.register("object:state-changed:focused")

    def _changed(self, event):
        if event.detail1:
            self.node = event.source

    def now(self):
        handle_events()
        return self.node

    def name(self):
        node = self.now()
        try:
            return node.name if node is not None else None
        except Exception:  # the object went
            return None


focus = Focus()
told = Announcements()

press(app.button("Entrar"))
eventually("the big catalog", lambda: app.controls(pyatspi.ROLE_PUSH_BUTTON, "App 01"))
app.focus_window()


def extents(node):
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x, box.y, box.width, box.height


def whole_on_screen(node, within):
    x, y, width, height = extents(node)
    left, top, list_width, list_height = extents(within)
    return showing(node) and y >= top and y + height <= top + list_height and x >= left and x + width <= left + list_width


def rows_of(columns):
    """The rows as the list shows them: a heading, then the section's cards `columns` to a row."""
    rows = []
    for title, cards in SECTIONS:
        rows.append([heading(title, len(cards))])
        rows.extend(cards[at:at + columns] for at in range(0, len(cards), columns))
    return rows


def key_to(key, expected, catalog):
    app.keys(key)
    eventually(f"{key} to take the keyboard to {expected}", lambda: focus.name() == expected, seen=focus.name)
    if not whole_on_screen(focus.now(), catalog):
        sys.exit(f"{expected} took the keyboard off screen: {extents(focus.now())} in {extents(catalog)}")


def walk(columns):
    """Right along each row; at its end Down, to the same place of the next row or its last card,
    then Left back to the row's start."""
    catalog = eventually("the catalog list", lambda: app.controls(pyatspi.ROLE_LIST, "Acessos"))[0]
    rows = rows_of(columns)
    app.keys("ctrl+f")
    key_to("Down", rows[1][0], catalog)
    key_to("Home", rows[0][0], catalog)
    reached = [rows[0][0]]
    for row, next_row in zip(rows, rows[1:] + [None]):
        for place in range(1, len(row)):
            key_to("Right", row[place], catalog)
            reached.append(row[place])
        if next_row is None:
            break
        landed = min(len(row) - 1, len(next_row) - 1)
        key_to("Down", next_row[landed], catalog)
        for place in range(landed - 1, -1, -1):
            key_to("Left", next_row[place], catalog)
        reached.append(next_row[0])
    shown = [name for row in rows for name in row]
    if reached != shown:
        sys.exit(f"the walk reached {reached}, not {shown}")


# The grid: as many columns of at least 220 points as fit beside the list's padding.
catalog_list = eventually("the catalog list", lambda: app.controls(pyatspi.ROLE_LIST, "Acessos"))[0]
width = extents(catalog_list)[2]
walk(max(1, (width - 2 * 20 + 16) // (220 + 16)))
press(app.button("Lista"))
eventually("the list layout", lambda: any(extents(node)[3] == 56 for node in app.controls(pyatspi.ROLE_PUSH_BUTTON)))
walk(1)

# Taken out of the favourites through the card's named action, the access keeps the keyboard in
# its category; the favourites lose it.
catalog_list = app.controls(pyatspi.ROLE_LIST, "Acessos")[0]
key_to("Home", heading("Favoritos", 3), catalog_list)
key_to("Down", "App 02", catalog_list)
act(focus.now(), "Remover dos favoritos")
eventually("the favourite's removal", lambda: requests_to(SERVICE, "DELETE", "/api/v1/workspaces/big/connections/app-2/favorite"))
eventually("the favourites without it", lambda: app.controls(pyatspi.ROLE_PUSH_BUTTON, heading("Favoritos", 2)))
kept = eventually("the keyboard on the access", lambda: focus.name() == "App 02" and focus.now(), seen=focus.name)
apps_heading = app.controls(pyatspi.ROLE_PUSH_BUTTON, heading("Aplicativos", 13))[0]
if not whole_on_screen(kept, catalog_list) or extents(kept)[1] < extents(apps_heading)[1]:
    sys.exit("the keyboard left the access taken out of the favourites")

# A search: how many accesses it found is told once typing settles.
app.keys("ctrl+f")
app.type("servidor")
eventually("the count to be told", lambda: "18 acessos" in told.so_far(), seen=told.so_far)
print("walked every card of a catalog taller than the window with the arrows, in the grid and the list; "
      "kept the keyboard on an access taken out of the favourites; heard the search's count")
