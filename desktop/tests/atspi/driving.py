"""What the AT-SPI scripts share: waiting for a condition, finding ombrivale-app's accessibles,
pressing them or carrying out their named actions, typing into its window with xdotool, reading
what the stand-in service was asked and scripting what it answers."""

import json
import subprocess
import sys
import time
import urllib.request

import pyatspi
from gi.repository import Atspi, GLib


def eventually(what, condition, seconds=30, seen=None):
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
    sys.exit(f"gave up waiting for {what}" + (f"; the last seen was {seen()!r}" if seen else ""))


def descendants(node):
    """Every accessible below the node."""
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


def within(node, ancestor):
    """Whether the node lies below the ancestor."""
    parent = node.parent
    while parent is not None:
        if parent == ancestor:
            return True
        parent = parent.parent
    return False


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def press(node):
    actions = node.queryAction()
    for index in range(actions.nActions):
        if actions.getName(index).lower() in ("press", "click"):
            actions.doAction(index)
            return
    sys.exit(f"{node.name!r} offers no press action")


def act(node, name):
    """Carries out the node's action of that name, as a screen reader's command does."""
    actions = node.queryAction()
    names = [actions.getName(index) for index in range(actions.nActions)]
    if name not in names:
        sys.exit(f"{node.name!r} offers no action {name!r}, only {names!r}")
    actions.doAction(names.index(name))


def checked(node):
    return node.getState().contains(pyatspi.STATE_CHECKED)


def heading(title, count):
    """A section heading's name: its title, isolated from the sentence, and its count."""
    return f"\u2068{title}\u2069 ({count})"


def handle_events():
    """Hands the events that arrived from the bus to their listeners."""
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def script_answer(service, method, path, status):
    """Has the stand-in service answer the next `method path` with that status."""
    request = urllib.request.Request(service + "/__control/script", method="POST",
                                     data=json.dumps({"method": method, "path": path, "status": status,
                                                      "json": {"code": "STAND_IN_FAILURE"}}).encode(),
                                     headers={"Content-Type": "application/json"})
    urllib.request.urlopen(request).close()


def requests_to(service, method, path):
    """How often the stand-in service was asked for `method path`."""
    with urllib.request.urlopen(service + "/__control/requests") as answer:
        return sum(1 for request in json.load(answer) if request["method"] == method and request["path"] == path)


class Heard:
    """The events of one kind that the application tells its listeners, each kept as `note` makes
    it (None: not kept)."""

    def __init__(self, kind):
        self.heard = []
        self.listener = Atspi.EventListener.new(self._heard)
        self.listener.register(kind)

    def _heard(self, event):
        try:
            entry = self.note(event)
        except Exception:  # the object went while its event travelled
            return
        if entry is not None:
            self.heard.append(entry)

    def so_far(self):
        """What was heard until now, once the events that arrived are handled."""
        handle_events()
        return list(self.heard)


class StateChanges(Heard):
    """The changes of a state that the application tells its listeners, by the object's name."""

    def __init__(self, state):
        super().__init__("object:state-changed:" + state)

    @staticmethod
    def note(event):
        return event.source.get_name(), bool(event.detail1)

    def of(self, name):
        """The state of the object of that name as each change told it; the bridge tells some
        changes more than once."""
        told = []
        for heard, now in self.so_far():
            if heard == name and (not told or told[-1] != now):
                told.append(now)
        return told


class TextChanges(Heard):
    """What the application tells of text typed into or deleted from its fields, by the field's
    name: ("insert" or "delete", the text), as a screen reader echoes it."""

    def __init__(self):
        super().__init__("object:text-changed")

    @staticmethod
    def note(event):
        return event.source.get_name(), event.type.split(":")[-1], event.any_data

    def of(self, name):
        return [(kind, text) for heard, kind, text in self.so_far() if heard == name]


class Descriptions(Heard):
    """The descriptions the application tells as they change, with their text, by the object's
    name."""

    def __init__(self):
        super().__init__("object:property-change:accessible-description")

    @staticmethod
    def note(event):
        return (event.source.get_name(), event.any_data) if isinstance(event.any_data, str) else None

    def of(self, name):
        return [text for heard, text in self.so_far() if heard == name]


class Announcements(Heard):
    """What the application announces, as a screen reader hears it: the name of each object of the
    notification role as it shows. Screen readers speak a notification that shows wherever it is,
    where a changed name they speak only on the object that holds the keyboard."""

    def __init__(self):
        super().__init__("object:state-changed:showing")

    @staticmethod
    def note(event):
        if event.detail1 and event.source.get_role() == pyatspi.ROLE_NOTIFICATION:
            return event.source.get_name()
        return None


class App:
    """The running ombrivale-app of a process id."""

    def __init__(self, pid):
        self.pid = pid

    def root(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.get_process_id() == self.pid:
                # Every state is asked for afresh: the application tells of a change only to those
                # who listen for it, so a state once read would be kept however it changed.
                app.set_cache_mask(Atspi.Cache.NONE)
                return app
        return None

    def controls(self, role, name=None):
        app = self.root()
        if app is None:
            return []
        return [node for node in descendants(app)
                if node.getRole() == role and (name is None or node.name == name) and showing(node)]

    def button(self, name):
        """A showing button of that name, whatever kind of button it is drawn as."""
        kinds = (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON)
        return eventually(f"the button {name}",
                          lambda: [node for kind in kinds for node in self.controls(kind, name)])[0]

    def focused(self):
        """The accessible that has the keyboard focus, or None: the innermost of the showing ones that
        say so, since a tool bar or a dialog holding the focus says so too, and a field of a closed
        sheet may still say so from inside its hidden scope."""
        app = self.root()
        if app is None:
            return None
        holders = [node for node in descendants(app)
                   if node.getState().contains(pyatspi.STATE_FOCUSED) and showing(node)]
        inner = [node for node in holders if not any(other is not node and within(other, node) for other in holders)]
        return inner[0] if inner else None

    def window(self, name="Ombrivale"):
        """The X window id of the application's window of that title."""
        return eventually(f"the window {name}", lambda: subprocess.run(
            ["xdotool", "search", "--all", "--pid", str(self.pid), "--onlyvisible", "--name", f"^{name}$"],
            capture_output=True, text=True).stdout.split())[0]

    def focus_window(self, name="Ombrivale"):
        """Gives the keyboard to the application's window of that title."""
        subprocess.run(["xdotool", "windowfocus", "--sync", self.window(name)], check=True)

    @staticmethod
    def keys(*keys):
        subprocess.run(["xdotool", "key", "--delay", "60", *keys], check=True)

    @staticmethod
    def type(text):
        subprocess.run(["xdotool", "type", "--delay", "60", text], check=True)
