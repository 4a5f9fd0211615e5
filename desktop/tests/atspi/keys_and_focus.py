"""Drives ombrivale-app with the keyboard alone, as a Linux desktop user would, and checks through
AT-SPI where the keyboard goes, and through the stand-in service that what the user declined never
reaches it: the shortcuts, the layout switch as one Tab stop with its arrow keys, the workspace
switcher's arrow keys, Preferences from the account panel, Cancel pressed with Return or Space in a
sheet, the keyboard back on the button that opened a sheet, a picker's values and open list told as
the arrows move, the avatar once signed out, and signing out after the service failed to tell who
the user is; that the keyboard goes where the user works when what held it goes (the switcher as it
closes, the warning strip's Ok, the sign-in button); and that the window carries the product's
icon.

Usage: keys_and_focus.py APP_PID LAUNCH_RECORD_FOLDER (run by run.sh after sign_in_search_open.py,
on a fresh start of the application that resumes the stored login)."""

import os
import subprocess
import sys

import pyatspi

from driving import (App, Descriptions, checked, eventually, heading, press, requests_to, script_answer, showing,
                     within)

APP_PID = int(sys.argv[1])
LAUNCHES = sys.argv[2]
SERVICE = os.environ["OMBRIVALE_API_URL"]
app = App(APP_PID)
button = app.button


# A one-line text field, as the accessibility bridge may tell it.
TEXT = (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY)


def holds_focus(role, name):
    """Whether the keyboard is on a showing accessible of that role (or one of those) and name."""
    node = app.focused()
    roles = role if isinstance(role, tuple) else (role,)
    return node is not None and node.getRole() in roles and node.name == name and showing(node)


def focus_on(what, role, name):
    """Waits until the keyboard is on that accessible."""
    def seen():
        node = app.focused()
        return node and (node.name, node.getRoleName(), "showing" if showing(node) else "hidden")
    eventually(f"the keyboard on {what}", lambda: holds_focus(role, name), seen=seen)


def tab_to(what, role, name):
    """Tabs on, one move of the keyboard at a time, until it is on that accessible."""
    for _ in range(12):
        if holds_focus(role, name):
            return
        before = app.focused()
        app.keys("Tab")
        eventually(f"Tab to move the keyboard on the way to {what}", lambda: app.focused() != before)
    focus_on(what, role, name)


def on_chosen(name):
    """Whether the keyboard is on the radio button of that name, and it reads as checked."""
    return holds_focus(pyatspi.ROLE_RADIO_BUTTON, name) and checked(app.focused())


def focused_and_checked():
    node = app.focused()
    return node and (node.name, node.getRoleName(), "checked" if checked(node) else "not checked")


def in_catalog():
    """Whether the keyboard is on a card or heading of the catalog."""
    node = app.focused()
    lists = app.controls(pyatspi.ROLE_LIST, "Acessos")
    return node is not None and len(lists) == 1 and within(node, lists[0])


def focus_in_catalog(after):
    """Waits until the keyboard is in the catalog, where it goes when what held it went."""
    def seen():
        node = app.focused()
        return node and (node.name, node.getRoleName())
    eventually(f"the keyboard in the catalog after {after}", in_catalog, seen=seen)


def catalog_loads(workspace):
    return requests_to(SERVICE, "GET", f"/api/v1/workspaces/{workspace}/catalog")


def gone(role, name):
    return lambda: not app.controls(role, name)


# The stored login brings back the workspace last used.
eventually("the catalog", lambda: app.controls(pyatspi.ROLE_PUSH_BUTTON, "Laboratório de IA"))
app.focus_window()

# The window carries the product's icon for the task bar and the window switcher.
icon = subprocess.run(["xprop", "-id", app.window(), "_NET_WM_ICON"], capture_output=True, text=True).stdout
if "_NET_WM_ICON(CARDINAL)" not in icon:
    sys.exit(f"the window has no icon: {icon.strip()}")

# Ctrl+F goes to the search; F5 and Ctrl+R reload.
app.keys("ctrl+f")
focus_on("the search field", TEXT, "Buscar acessos")
loads = catalog_loads("labs")
app.keys("F5")
eventually("the reload of F5", lambda: catalog_loads("labs") == loads + 1)
app.keys("ctrl+r")
eventually("the reload of Ctrl+R", lambda: catalog_loads("labs") == loads + 2)

# The layout switch is one Tab stop, on the chosen layout, as a group of radio buttons is; the
# arrows move to the other layout and choose it, and Tab then stops on that one.
app.keys("Tab")
eventually("Tab from the search to the chosen layout", lambda: on_chosen("Grade"), seen=focused_and_checked)
app.keys("Tab")
focus_on("the refresh button past the layouts", pyatspi.ROLE_PUSH_BUTTON, "Atualizar")
app.keys("shift+Tab")
eventually("Shift+Tab back to the chosen layout", lambda: on_chosen("Grade"), seen=focused_and_checked)
app.keys("Right")
eventually("Right to choose the list", lambda: on_chosen("Lista"), seen=focused_and_checked)
app.keys("ctrl+f", "Tab")
eventually("Tab from the search to the list, chosen now", lambda: on_chosen("Lista"), seen=focused_and_checked)
app.keys("Left")
eventually("Left to choose the grid again", lambda: on_chosen("Grade"), seen=focused_and_checked)
app.keys("ctrl+f")

# The switcher from the keyboard: type, go down to the match, Return picks it.
press(button("Conta"))
press(button("Trocar"))
focus_on("the workspace search", TEXT, "Buscar workspaces")
app.type("acme")
app.keys("Down")
focus_on("the workspace acme", pyatspi.ROLE_LIST_ITEM, "Acme")
app.keys("Return")
eventually("the catalog of acme", lambda: app.controls(pyatspi.ROLE_PUSH_BUTTON, "Área de trabalho Windows"))
# The panel gone, the keyboard is on the search, to look in the workspace chosen.
focus_on("the search after the switch", TEXT, "Buscar acessos")

# The warning strip's Ok pressed with Return: the strip goes, and the keyboard with it to the catalog,
# not to nothing. The session program is let go at once and ends without connecting.
open(os.path.join(LAUNCHES, "launch-released"), "a").close()
press(button("Área de trabalho Windows"))
button("Ok")
tab_to("the strip's Ok", pyatspi.ROLE_PUSH_BUTTON, "Ok")
app.keys("Return")
eventually("the strip to go", gone(pyatspi.ROLE_PUSH_BUTTON, "Ok"))
focus_in_catalog("the strip's Ok")

# Shift+F10 on a card opens its menu, named after the access, with its first entry holding the
# keyboard.
if app.focused().name.startswith("\u2068"):  # a section's heading: the card below it
    app.keys("Down")
eventually("a card to hold the keyboard", lambda: not app.focused().name.startswith("\u2068"))
card = app.focused().name
app.keys("shift+F10")
eventually("the menu's first entry to hold the keyboard", lambda: app.focused().getRole() == pyatspi.ROLE_MENU_ITEM,
           seen=lambda: app.focused() and (app.focused().name, app.focused().getRoleName()))
menus = [node.name for node in app.controls(pyatspi.ROLE_POPUP_MENU)]
if menus != [card]:
    sys.exit(f"the menu of {card!r} is named {menus!r}")
app.keys("Escape")
focus_on("the card again", pyatspi.ROLE_PUSH_BUTTON, card)

# Ctrl+, opens the preferences; Ctrl+W closes them.
app.keys("ctrl+comma")
eventually("the preferences", lambda: app.controls(pyatspi.ROLE_FRAME, "Preferências"))
app.focus_window("Preferências")
app.keys("ctrl+w")
eventually("the preferences to close", gone(pyatspi.ROLE_FRAME, "Preferências"))
app.focus_window()

# The account panel's Preferences closes the panel and opens the preferences window.
press(button("Conta"))
press(button("Preferências"))
eventually("the preferences from the panel", lambda: app.controls(pyatspi.ROLE_FRAME, "Preferências"))
eventually("the panel to close", gone(pyatspi.ROLE_PUSH_BUTTON, "Trocar"))
app.focus_window("Preferências")
app.keys("ctrl+w")
eventually("the preferences to close again", gone(pyatspi.ROLE_FRAME, "Preferências"))
app.focus_window()

# A new password typed twice, then Return on Cancel: nothing reaches the service. The rows' buttons
# are named after their credentials.
CHANGE_ANA = "Trocar senha de \u2068ACME\\ana\u2069"
press(button("Conta"))
press(button("Credenciais"))
tab_to("the manager's Change password", pyatspi.ROLE_PUSH_BUTTON, CHANGE_ANA)
app.keys("Return")
focus_on("the new password", pyatspi.ROLE_PASSWORD_TEXT, "Nova senha")
app.type("nova-senha-1")
app.keys("Tab")
app.type("nova-senha-1")
app.keys("Tab")
focus_on("the sheet's Cancel", pyatspi.ROLE_PUSH_BUTTON, "Cancelar")
app.keys("Return")
eventually("the change-password sheet to close", gone(pyatspi.ROLE_PUSH_BUTTON, "Trocar"))
# Back in the manager, the keyboard is on the button that opened the sheet.
focus_on("the manager's Change password", pyatspi.ROLE_PUSH_BUTTON, CHANGE_ANA)

# A key to generate, then Space on Cancel: nothing reaches the service either.
tab_to("the manager's Generate key", pyatspi.ROLE_PUSH_BUTTON, "Gerar chave")
app.keys("Return")
focus_on("the key's user name", TEXT, "Usuário")
app.type("deploy2")
app.keys("Tab")
focus_on("the key sheet's Cancel", pyatspi.ROLE_PUSH_BUTTON, "Cancelar")
app.keys("space")
eventually("the key sheet to close", gone(pyatspi.ROLE_PUSH_BUTTON, "Gerar"))
focus_on("the manager's Generate key", pyatspi.ROLE_PUSH_BUTTON, "Gerar chave")
app.keys("Escape")
eventually("the manager to close", gone(pyatspi.ROLE_PUSH_BUTTON, "Concluído"))
if requests_to(SERVICE, "PUT", "/api/v1/workspaces/acme/credentials"):
    sys.exit("Return on Cancel changed the password")
if requests_to(SERVICE, "POST", "/api/v1/workspaces/acme/credentials/generate"):
    sys.exit("Space on Cancel generated a key")

# The credential prompt, then Return on its Cancel: nothing is launched. The access that has no
# credential of its own lies in a section collapsed before; the workspace's stored credentials
# arrive after the prompt opens and one is chosen, so the keyboard goes from the typed fields, which
# that hides, to the picker.
press(button(heading("Finanças", 2)))
press(button("ERP Contábil"))
focus_on("the prompt's picker", pyatspi.ROLE_COMBO_BOX, "Credencial")

# The closed picker tells each value the arrows give it; its open list, the row the arrows
# highlight, as the one that holds the focus; closed again, the keyboard is back on the picker.
values = Descriptions()
app.keys("Down")
eventually("the picker's new value to be told", lambda: values.of("Credencial")[-1:] == ["Outra credencial"],
           seen=lambda: values.of("Credencial"))
app.keys("Up")
eventually("the picker's value to be told again", lambda: values.of("Credencial")[-1:] == ["ACME\\ana"],
           seen=lambda: values.of("Credencial"))
app.keys("space")
focus_on("the open list's row", pyatspi.ROLE_LIST_ITEM, "ACME\\ana")
app.keys("Down")
focus_on("the next row", pyatspi.ROLE_LIST_ITEM, "Outra credencial")
app.keys("Escape")
focus_on("the picker once its list closes", pyatspi.ROLE_COMBO_BOX, "Credencial")
tab_to("the prompt's Cancel", pyatspi.ROLE_PUSH_BUTTON, "Cancelar")
app.keys("Return")
eventually("the prompt to close", gone(pyatspi.ROLE_PUSH_BUTTON, "Conectar"))
if os.path.exists(os.path.join(LAUNCHES, "erp-app.json")):
    sys.exit("Return on Cancel connected")

# Signed out, Tab reaches the avatar, which shows; Return opens its panel, which offers the
# preferences and nothing that needs a login.
press(button("Conta"))
press(button("Sair"))
eventually("the sign-in screen", lambda: app.controls(pyatspi.ROLE_PUSH_BUTTON, "Entrar"))
app.focus_window()
tab_to("the avatar", pyatspi.ROLE_PUSH_BUTTON, "Conta")
extents = app.focused().queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
if extents.width < 20 or extents.height < 20:
    sys.exit(f"the avatar is drawn {extents.width}x{extents.height}")
app.keys("Return")
button("Preferências")
for name in ("Sair", "Credenciais", "Trocar"):
    if app.controls(pyatspi.ROLE_PUSH_BUTTON, name):
        sys.exit(f"signed out, the panel offers {name}")
app.keys("Escape")
eventually("the panel to close", gone(pyatspi.ROLE_PUSH_BUTTON, "Preferências"))

# Signing in with Return on the sign-in button, which gives way to the catalog: the keyboard goes
# there with it. Then out again.
tab_to("the sign-in button", pyatspi.ROLE_PUSH_BUTTON, "Entrar")
app.keys("Return")
eventually("the catalog once signed in", lambda: app.controls(pyatspi.ROLE_PUSH_BUTTON, "Área de trabalho Windows"))
focus_in_catalog("signing in")
press(button("Conta"))
press(button("Sair"))
eventually("the sign-in screen once more", lambda: app.controls(pyatspi.ROLE_PUSH_BUTTON, "Entrar"))
app.focus_window()

# Signed in again, the service fails to tell who the user is: the window offers a retry, and the
# panel still offers signing out, which works.
script_answer(SERVICE, "GET", "/api/v1/me/context", 500)
press(button("Entrar"))
retry = eventually("the error screen", lambda: app.controls(pyatspi.ROLE_PUSH_BUTTON, "Tentar de novo"))[0]
# The button a keyboard user meets first tells what went wrong.
if retry.description != "Não foi possível carregar o catálogo":
    sys.exit(f"the retry button is described as {retry.description!r}")
press(button("Conta"))
press(button("Sair"))
eventually("the sign-in screen after signing out", lambda: app.controls(pyatspi.ROLE_PUSH_BUTTON, "Entrar"))
app.focus_window()

# Ctrl+Q quits.
app.keys("ctrl+q")


def ended():
    try:
        with open(f"/proc/{APP_PID}/stat") as stat:
            return stat.read().split(") ")[1].startswith("Z")
    except FileNotFoundError:
        return True


eventually("the application to quit", ended)
print("drove the window with the keyboard: shortcuts, the switcher, the preferences, Cancel in sheets, signed out")
