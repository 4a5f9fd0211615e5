"""Drives ombrivale-app through AT-SPI as a screen reader user would: signs in, searches the
catalog, opens an access, and checks that the session program was started for it and that the
connecting-as sheet shows while it runs. At every step the catalog's accessibility tree must tell
exactly what the window shows, in the order shown: after a search, a collapsed section, a switch of
layout, a reload and a switch of workspace. Then marks and unmarks a favourite with the card's
named action, hearing whether the card is one. What is typed into and deleted from the search, and
a section folding, are heard as they happen.

Usage: sign_in_search_open.py APP_PID LAUNCH_RECORD_FOLDER (run by run.sh, inside Xvfb and a
private D-Bus session)."""

import os
import sys

import pyatspi

from driving import (Announcements, App, StateChanges, TextChanges, act, checked, descendants, eventually, heading,
                     press, requests_to, showing)

APP_PID = int(sys.argv[1])
LAUNCHES = sys.argv[2]
SERVICE = os.environ["OMBRIVALE_API_URL"]
app = App(APP_PID)
controls, button = app.controls, app.button


def read_aloud(node):
    """The names of the showing buttons and headings below the node (cards and section headings,
    which read as plain headings during a search), in the order a screen reader walks them; what is
    inside a button is part of it."""
    names = []
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is None:
            continue
        if child.getRole() not in (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_HEADING):
            names.extend(read_aloud(child))
        elif showing(child):
            names.append(child.name)
    return names


def catalog_heard():
    lists = controls(pyatspi.ROLE_LIST, "Acessos")
    return read_aloud(lists[0]) if len(lists) == 1 else None


def expect_heard(what, expected):
    eventually(what, lambda: catalog_heard() == expected, seen=catalog_heard)


def laid_out(card, height):
    """Whether the card is drawn at the height of a grid card or a list row."""
    return any(node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).height == height
               for node in controls(pyatspi.ROLE_PUSH_BUTTON, card))


def catalog_loads(workspace):
    """How often the stand-in service was asked for the workspace's catalog."""
    return requests_to(SERVICE, "GET", f"/api/v1/workspaces/{workspace}/catalog")


def section(title, *cards):
    return [heading(title, len(cards)), *cards]


DESK, BANK, ERP, LINUX, OLD = ("Área de trabalho Windows", "Banco de dados", "ERP Contábil", "Servidor Linux",
                               "Estação antiga")


def states_of(title, count):
    """What a screen reader is told of a section's heading: its role and whether it folds and is open."""
    def read():
        node = controls(pyatspi.ROLE_PUSH_BUTTON, heading(title, count)) or controls(pyatspi.ROLE_HEADING,
                                                                                    heading(title, count))
        if not node:
            return None
        state = node[0].getState()
        return (node[0].getRole(), state.contains(pyatspi.STATE_EXPANDABLE), state.contains(pyatspi.STATE_EXPANDED))
    return read


def expect_heading(title, count, role, expandable, expanded):
    eventually(f"the heading {title} read as {role, expandable, expanded}",
               lambda: states_of(title, count)() == (role, expandable, expanded), seen=states_of(title, count))


# What the search finds is told through a notification that shows, named by it.
told = Announcements()
# A section's heading tells it folds as it does.
folds = StateChanges("expanded")
# The search tells what is typed into it and deleted from it.
typed = TextChanges()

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
app.focus_window()
# Names sort as bytes: an accented initial comes last.
expect_heard("the whole catalog", section("Favoritos", BANK, DESK) + section("Finanças", ERP, DESK)
             + section("Operações", BANK, LINUX) + section("Outros acessos", OLD))
app.type("windows")
expect_heard("the search's cards alone", section("Favoritos", DESK) + section("Finanças", DESK))
# Once typing settles: one access, though shown twice; the headings fold nothing during a search.
eventually("the result count to be told", lambda: "1 acesso" in told.so_far(), seen=told.so_far)
eventually("the notification to read the count", lambda: controls(pyatspi.ROLE_NOTIFICATION, "1 acesso"))
expect_heading("Favoritos", 1, pyatspi.ROLE_HEADING, False, False)
app.type("zz")
eventually("no match to be told", lambda: "Nenhum acesso encontrado" in told.so_far(), seen=told.so_far)
app.keys("BackSpace", "BackSpace")
expect_heard("the search's cards again", section("Favoritos", DESK) + section("Finanças", DESK))
echoed = [("insert", letter) for letter in "windowszz"] + [("delete", "z"), ("delete", "z")]
eventually("what was typed and deleted to be told", lambda: typed.of("Buscar acessos") == echoed,
           seen=lambda: typed.of("Buscar acessos"))

# Open the access: it has a stored credential, so the session program starts for it at once, and
# while it runs a sheet tells whom the user connects as. Then the launch is let go.
press(controls(pyatspi.ROLE_PUSH_BUTTON, "Área de trabalho Windows")[0])
record = os.path.join(LAUNCHES, "win-desk.json")
eventually("the session program's start", lambda: os.path.exists(record))
eventually("the connecting-as sheet", lambda: [node for node in controls(pyatspi.ROLE_DIALOG)
                                               if node.name.startswith("Conectando como ")],
           seen=lambda: [(node.name, showing(node)) for node in descendants(app.root())
                         if node.getRole() == pyatspi.ROLE_DIALOG])
open(os.path.join(LAUNCHES, "launch-released"), "a").close()
eventually("the launch to end", lambda: not controls(pyatspi.ROLE_DIALOG))
# The stand-in session program ends without connecting: the warning says so.
press(button("Ok"))
eventually("the warning to go", lambda: not controls(pyatspi.ROLE_PUSH_BUTTON, "Ok"))

# Back to the whole catalog, then two sections collapsed: their cards are no longer heard.
search.queryComponent().grabFocus()
eventually("the search field's focus", lambda: search.getState().contains(pyatspi.STATE_FOCUSED))
app.keys("ctrl+a", "BackSpace")
expect_heard("the whole catalog again", section("Favoritos", BANK, DESK) + section("Finanças", ERP, DESK)
             + section("Operações", BANK, LINUX) + section("Outros acessos", OLD))
expect_heading("Finanças", 2, pyatspi.ROLE_PUSH_BUTTON, True, True)
press(button(heading("Finanças", 2)))
press(button(heading("Operações", 2)))
expect_heading("Finanças", 2, pyatspi.ROLE_PUSH_BUTTON, True, False)
eventually("the fold to be told", lambda: folds.of(heading("Finanças", 2)) == [False],
           seen=lambda: folds.of(heading("Finanças", 2)))
collapsed = (section("Favoritos", BANK, DESK) + [heading("Finanças", 2), heading("Operações", 2)]
             + section("Outros acessos", OLD))
expect_heard("the collapsed sections' cards to go", collapsed)

# The list layout tells each card once.
press(button("Lista"))
eventually("the list layout", lambda: laid_out(BANK, 56))
expect_heard("the list's cards", collapsed)

# A reload builds the rows anew: they are heard in the order shown.
loads = catalog_loads("acme")
press(button("Atualizar"))
eventually("the reload", lambda: catalog_loads("acme") > loads)
expect_heard("the reloaded catalog", collapsed)

# Another workspace: nothing of the previous catalog is heard.
press(button("Conta"))
press(button("Trocar"))
press(eventually("the workspace labs", lambda: controls(pyatspi.ROLE_LIST_ITEM, "labs"))[0])
labs = section("Pesquisa", "Laboratório de IA") + section("Outros acessos", "Análise de dados")
expect_heard("the other workspace's catalog", labs)

# And back to the grid: still each card once.
press(button("Grade"))
eventually("the grid layout", lambda: laid_out("Análise de dados", 150))
expect_heard("the grid's cards", labs)

# The card's named action marks the favourite as its star does: the access joins the favourites,
# reads as a favourite, checked and saying so in its description (screen readers speak a button's
# description, not its checked state), and offers the action that undoes it, which takes it out again.
ADD, REMOVE = "Adicionar aos favoritos", "Remover dos favoritos"
DATA = "Análise de dados"


def cards(name):
    return controls(pyatspi.ROLE_PUSH_BUTTON, name)


def starred(card):
    """Whether the card reads as checked, and whether its description ends saying it is a favourite."""
    return checked(card), card.description.split(", ")[-1] == "Favorito"


if any(any(starred(card)) for card in cards(DATA)):
    sys.exit(f"{DATA} reads as a favourite before it is one")
act(cards(DATA)[0], ADD)
eventually("the favourite's save", lambda: requests_to(SERVICE, "POST", "/api/v1/workspaces/labs/connections/lab-app/favorite"))
expect_heard("the new favourite", section("Favoritos", DATA) + labs)
eventually("the favourite to read as one", lambda: all(starred(card) == (True, True) for card in cards(DATA)))
act(cards(DATA)[0], REMOVE)
eventually("the removal's save",
           lambda: requests_to(SERVICE, "DELETE", "/api/v1/workspaces/labs/connections/lab-app/favorite"))
expect_heard("the favourite gone", labs)
eventually("the card to read as no favourite",
           lambda: all(starred(card) == (False, False) for card in cards(DATA)))
print("signed in, searched, opened an access, heard exactly the cards shown and marked a favourite through AT-SPI")
