"""The preferences window as a screen reader tells it: the theme's options are radio buttons in a
group named after its label, the chosen one checked, and the check follows a choice; Escape closes
the window.

Usage: preferences.py APP_PID (run by run.sh on the signed-in application, inside Xvfb and a private
D-Bus session)."""

import sys

import pyatspi

from driving import App, checked, descendants, eventually, press, showing

app = App(int(sys.argv[1]))


def preferences():
    return app.controls(pyatspi.ROLE_FRAME, "Preferências")


def themes_heard():
    """The theme group's options as a screen reader walks them: each radio button's name, and
    whether it is checked."""
    groups = [node for frame in preferences() for node in descendants(frame)
              if node.getRole() == pyatspi.ROLE_PANEL and node.name == "Aparência" and showing(node)]
    if len(groups) != 1:
        return None
    return [(node.name, checked(node)) for node in descendants(groups[0])
            if node.getRole() == pyatspi.ROLE_RADIO_BUTTON]


def expect_chosen(theme):
    expected = [(name, name == theme) for name in ("Sistema", "Claro", "Escuro")]
    eventually(f"the theme {theme} to read as chosen", lambda: themes_heard() == expected, seen=themes_heard)


app.focus_window()
app.keys("ctrl+comma")
eventually("the preferences", preferences)
expect_chosen("Sistema")
press(app.button("Escuro"))
expect_chosen("Escuro")
press(app.button("Sistema"))
expect_chosen("Sistema")

app.focus_window("Preferências")
app.keys("Escape")
eventually("Escape to close the preferences", lambda: not preferences())
print("the theme reads as a named group of radio buttons, the chosen one checked; Escape closes the preferences")
