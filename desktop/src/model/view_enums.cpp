/*
 * Converts each view enum to and from the engine's enum, name for name, so from_state and to_state
 * undo each other for every named value.
 */
#include "model/view_enums.h"

namespace ombrivale::desktop {

CatalogView::Layout CatalogView::from_state(local_state::View view) {
    switch (view) {
        case local_state::View::Grid: return Layout::Grid;
        case local_state::View::List: return Layout::List;
    }
    // Reached only for a value no case names; it falls back to Grid, which is also the layout
    // before the first snapshot.
    return Layout::Grid;
}

local_state::View CatalogView::to_state(Layout layout) {
    switch (layout) {
        case Layout::Grid: return local_state::View::Grid;
        case Layout::List: return local_state::View::List;
    }
    return local_state::View::Grid;
}

Theme::Choice Theme::from_state(local_state::Theme theme) {
    switch (theme) {
        case local_state::Theme::System: return Choice::System;
        case local_state::Theme::Light: return Choice::Light;
        case local_state::Theme::Dark: return Choice::Dark;
    }
    // Unnamed values fall back to System, the first choice.
    return Choice::System;
}

local_state::Theme Theme::to_state(Choice choice) {
    switch (choice) {
        case Choice::System: return local_state::Theme::System;
        case Choice::Light: return local_state::Theme::Light;
        case Choice::Dark: return local_state::Theme::Dark;
    }
    return local_state::Theme::System;
}

Language::Choice Language::from_state(i18n::Language language) {
    switch (language) {
        case i18n::Language::System: return Choice::System;
        case i18n::Language::Pt: return Choice::Pt;
        case i18n::Language::En: return Choice::En;
    }
    // System is also the language a record uses when there is no snapshot.
    return Choice::System;
}

i18n::Language Language::to_state(Choice choice) {
    switch (choice) {
        case Choice::System: return i18n::Language::System;
        case Choice::Pt: return i18n::Language::Pt;
        case Choice::En: return i18n::Language::En;
    }
    return i18n::Language::System;
}

}  // namespace ombrivale::desktop
