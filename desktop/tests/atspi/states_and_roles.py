"""What a screen reader is told of the controls' states and roles: a button drawn dimmed, which
does nothing, is told as disabled, with nothing to press, and the change is told as it comes and
goes: the new key's Generate with no user name, the credential prompt's Connect with its fields
empty; a sheet is one dialog named after it; a password typed is told as masks alone. The workspace
switcher's headings are headings, with nothing to press; its workspaces are named items of the
list; the gap above a search's results is nothing at all.

Usage: states_and_roles.py APP_PID (run by run.sh on the signed-in application, inside Xvfb and a
private D-Bus session)."""

import sys

import pyatspi

from driving import App, StateChanges, TextChanges, eventually, press, showing

app = App(int(sys.argv[1]))
button = app.button


def actions_of(node):
    actions = node.queryAction()
    return [actions.getName(index) for index in range(actions.nActions)]


def told(node):
    """Whether the control is told as one that works, and what can be done with it."""
    state = node.getState()
    return state.contains(pyatspi.STATE_ENABLED), state.contains(pyatspi.STATE_SENSITIVE), actions_of(node)


def expect_told(what, node, works):
    expected = (works, works, ["Press", "SetFocus"] if works else [])
    eventually(f"{what} told as {expected}", lambda: told(node) == expected, seen=lambda: told(node))


changes = StateChanges("sensitive")
typed = TextChanges()
app.focus_window()

# The new key: Generate does nothing until the key has a user name.
press(button("Conta"))
press(button("Credenciais"))
press(button("Gerar chave"))
generate = button("Gerar")
expect_told("Generate with no user name", generate, False)
app.type("d")
expect_told("Generate with a user name", generate, True)
app.keys("BackSpace")
expect_told("Generate with the user name gone", generate, False)
eventually("the changes to be told", lambda: changes.of("Gerar")[-2:] == [True, False],
           seen=lambda: changes.of("Gerar"))
press(button("Cancelar"))
eventually("the key sheet to close", lambda: not showing(generate))
app.keys("Escape")
eventually("the manager to close", lambda: not app.controls(pyatspi.ROLE_PUSH_BUTTON, "Concluído"))

# The credential prompt of an access without a credential, in a workspace that stores none:
# Connect does nothing until a user name and a password are typed.
press(button("Análise de dados"))
connect = button("Conectar")
# The sheet is one dialog, named after it.
eventually("the prompt to be one dialog named after it",
           lambda: [node.name for node in app.controls(pyatspi.ROLE_DIALOG)] == ["Conectar"],
           seen=lambda: [node.name for node in app.controls(pyatspi.ROLE_DIALOG)])
expect_told("Connect with its fields empty", connect, False)
app.type("ana")
app.keys("Tab")
app.type("pw")
expect_told("Connect with its fields filled", connect, True)
# A password is told as one mask per character, never as itself.
eventually("the password's masks to be told", lambda: len(typed.of("Senha")) == 2, seen=lambda: typed.of("Senha"))
if any(kind != "insert" or text in ("p", "w") or len(text) != 1 for kind, text in typed.of("Senha")):
    sys.exit(f"the password is told as {typed.of('Senha')}")
press(button("Cancelar"))
eventually("the prompt to close", lambda: not showing(connect))

# The workspace switcher, as a screen reader walks its list: what each row is, its name, and
# whether it can be pressed.
def switcher_heard():
    lists = app.controls(pyatspi.ROLE_LIST, "Trocar de workspace")
    if len(lists) != 1:
        return None
    rows = [lists[0].getChildAtIndex(index) for index in range(lists[0].childCount)]
    return [(row.getRole(), row.name, "Press" in actions_of(row)) for row in rows
            if row is not None and showing(row) and row.getRole() != pyatspi.ROLE_SCROLL_BAR]


def workspaces_alone(heard):
    return all(role == pyatspi.ROLE_LIST_ITEM and name and pressed for role, name, pressed in heard)


press(button("Conta"))
press(button("Trocar"))
heard = eventually("the switcher's rows", switcher_heard)
headings = [(role, name, pressed) for role, name, pressed in heard if role != pyatspi.ROLE_LIST_ITEM]
if headings != [(pyatspi.ROLE_HEADING, "Recentes", False), (pyatspi.ROLE_HEADING, "Todos os workspaces", False)]:
    sys.exit(f"the switcher's headings are heard as {headings}")
if not workspaces_alone([row for row in heard if row[0] == pyatspi.ROLE_LIST_ITEM]):
    sys.exit(f"the switcher's workspaces are heard as {heard}")
app.type("a")
eventually("a search's rows to be workspaces alone, with no gap",
           lambda: (heard := switcher_heard()) is not None and workspaces_alone(heard), seen=switcher_heard)
app.keys("Escape")
eventually("the panel to close", lambda: not app.controls(pyatspi.ROLE_LIST, "Trocar de workspace"))
print("buttons drawn dimmed are told as disabled, with nothing to press, and told again as they change; the "
      "switcher's headings are headings, its workspaces items of the list, and a search's gap is nothing")
