#pragma once

#include <QtQmlIntegration/qqmlintegration.h>
#include <QObject>

#include "i18n/i18n.h"
#include "local_state/preferences.h"

// The enum-like values the views compare and send, registered with QML: a view writes
// `MainScreen.Sections`, and qmllint knows every name. Each mirrors an enum of the presenters or of the
// engine, which know nothing of Qt; the models translate between the two. The settings window lists
// the theme and language choices in the order of their values.
namespace ombrivale::desktop {

// What fills the main window below the warning strip (QtQuick's Screen is the display's).
namespace MainScreen {
Q_NAMESPACE
QML_ELEMENT
enum class Kind { Skeleton, Message, Sections };
Q_ENUM_NS(Kind)
}  // namespace MainScreen

// The page the account panel shows.
namespace Panel {
Q_NAMESPACE
QML_ELEMENT
enum class Page { None, Account, Switcher };
Q_ENUM_NS(Page)
}  // namespace Panel

// The catalog's layout.
namespace CatalogView {
Q_NAMESPACE
QML_ELEMENT
enum class Layout { Grid, List };
Q_ENUM_NS(Layout)

Layout from_state(local_state::View view);
local_state::View to_state(Layout layout);
}  // namespace CatalogView

// The appearance the user chose.
namespace Theme {
Q_NAMESPACE
QML_ELEMENT
enum class Choice { System, Light, Dark };
Q_ENUM_NS(Choice)

Choice from_state(local_state::Theme theme);
local_state::Theme to_state(Choice choice);
}  // namespace Theme

// The language the user chose.
namespace Language {
Q_NAMESPACE
QML_ELEMENT
enum class Choice { System, Pt, En };
Q_ENUM_NS(Choice)

Choice from_state(i18n::Language language);
i18n::Language to_state(Choice choice);
}  // namespace Language

}  // namespace ombrivale::desktop
