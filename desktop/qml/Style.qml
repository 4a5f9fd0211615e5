pragma Singleton
import QtQuick

// The colours and text sizes every view shares. `dark` follows the snapshot (the main window binds
// it); everything else derives from it.
QtObject {
    property bool dark: false

    readonly property color brandAccent: Qt.rgba(139 / 255, 92 / 255, 246 / 255, 1)
    readonly property color favoriteYellow: Qt.rgba(245 / 255, 184 / 255, 46 / 255, 1)
    readonly property color avatarStart: Qt.rgba(48 / 255, 106 / 255, 146 / 255, 1)
    readonly property color avatarEnd: Qt.rgba(83 / 255, 64 / 255, 198 / 255, 1)
    readonly property color online: dark ? "#30d158" : "#28a745"

    readonly property color window: dark ? "#1c1c1e" : "#f2f2f5"
    readonly property color bar: dark ? "#2a2a2d" : "#e8e8ec"
    readonly property color surface: dark ? "#2c2c2f" : "#ffffff"
    readonly property color separator: dark ? Qt.rgba(1, 1, 1, 0.14) : Qt.rgba(0, 0, 0, 0.12)
    readonly property color text: dark ? "#f2f2f7" : "#1d1d1f"
    // Stands out 4.5:1 from the bar, the rows and a highlighted row too.
    readonly property color secondaryText: dark ? "#adadb3" : "#636369"
    readonly property color quaternaryFill: dark ? Qt.rgba(1, 1, 1, 0.09) : Qt.rgba(0, 0, 0, 0.06)
    readonly property color selection: dark ? Qt.rgba(139 / 255, 92 / 255, 246 / 255, 0.22)
                                            : Qt.rgba(139 / 255, 92 / 255, 246 / 255, 0.18)
    // The outline of a control that must be seen to be found (a field, a check box, a picker, a
    // button): 3:1 from the surfaces, the window, the bar and the controls' own fills, in either
    // theme.
    readonly property color controlOutline: dark ? "#8e8e93" : "#7a7a80"
    // The keyboard focus drawn around a control: 3:1 from what it rings in either theme, which the
    // accent itself is not on the dark theme's grey rows, its chosen row and its segments.
    readonly property color focusRing: dark ? "#a78bfa" : brandAccent
    // A borderless button's title: the accent, as dark or light as text on the theme's surfaces and
    // rows needs to stand out 4.5:1.
    readonly property color link: dark ? "#c4b5fd" : "#7c3aed"
    // The accent as a fill under words or a symbol: a main action's button, the chosen option of a
    // picker, a highlighted entry, selected text. The link's shade stands out 4.5:1 from the theme's
    // surfaces, so words as light or dark as those surfaces stand out as much from it; and 3:1 from
    // the controls' own fills, so a chosen option differs from the others by its fill alone.
    readonly property color accentFill: link
    readonly property color accentFillText: dark ? "#1c1c1e" : "#ffffff"
    // What goes wrong: a refused password, a removal.
    readonly property color danger: dark ? "#ff8a80" : "#d70015"
    // Text on the accent or on the avatar's gradient.
    readonly property color onAccent: "#ffffff"

    // The shades the standard controls draw their bevels and fills in.
    readonly property color controlFill: dark ? "#3a3a3e" : "#ffffff"
    readonly property color controlLight: dark ? "#4a4a4f" : "#ffffff"
    readonly property color controlMidlight: dark ? "#3a3a3e" : "#f0f0f2"
    readonly property color controlMid: dark ? "#2e2e31" : "#d6d6da"
    readonly property color controlDark: dark ? "#18181a" : "#b8b8bd"
    readonly property color shadow: "#000000"
    // Washes of the accent: behind an access's symbol, a kind's badge, along a grid card's top edge.
    readonly property color iconFill: Qt.rgba(brandAccent.r, brandAccent.g, brandAccent.b, 0.12)
    readonly property color badgeFill: Qt.rgba(brandAccent.r, brandAccent.g, brandAccent.b, 0.15)
    readonly property color cardStrip: Qt.tint(surface, Qt.rgba(brandAccent.r, brandAccent.g, brandAccent.b, 0.85))
    // Dims the window behind a sheet.
    readonly property color scrim: dark ? Qt.rgba(0, 0, 0, 0.45) : Qt.rgba(0, 0, 0, 0.22)
    readonly property color toolTip: dark ? "#3a3a3e" : "#fdfdfd"

    // The platform's text styles, in pixels.
    readonly property int title2: 22
    readonly property int headline: 14
    readonly property int body: 13
    readonly property int subheadline: 12
    readonly property int callout: 12
    readonly property int caption: 11
    readonly property int caption2: 10

    // Symbols of our own, drawn in any colour: image://symbol/<name>/<rrggbb>.
    function symbol(name, colour) {
        return "image://symbol/" + name + "/" + colour.toString().substring(1, 7)
    }
}
