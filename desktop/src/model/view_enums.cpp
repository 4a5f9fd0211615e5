#include "model/view_enums.h"

namespace ombrivale::desktop {

CatalogView::Layout CatalogView::from_state(state::View view) {
    switch (view) {
        case state::View::Grid: return Layout::Grid;
        case state::View::List: return Layout::List;
    }
    return Layout::Grid;
}

state::View CatalogView::to_state(Layout layout) {
    switch (layout) {
        case Layout::Grid: return state::View::Grid;
        case Layout::List: return state::View::List;
    }
    return state::View::Grid;
}

Theme::Choice Theme::from_state(state::Theme theme) {
    switch (theme) {
        case state::Theme::System: return Choice::System;
        case state::Theme::Light: return Choice::Light;
        case state::Theme::Dark: return Choice::Dark;
    }
    return Choice::System;
}

state::Theme Theme::to_state(Choice choice) {
    switch (choice) {
        case Choice::System: return state::Theme::System;
        case Choice::Light: return state::Theme::Light;
        case Choice::Dark: return state::Theme::Dark;
    }
    return state::Theme::System;
}

Language::Choice Language::from_state(i18n::Language language) {
    switch (language) {
        case i18n::Language::System: return Choice::System;
        case i18n::Language::Pt: return Choice::Pt;
        case i18n::Language::En: return Choice::En;
    }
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
