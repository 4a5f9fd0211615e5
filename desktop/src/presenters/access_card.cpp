#include "presenters/access_card.h"

#include "deep_link/deep_link.h"

namespace ombrivale::desktop {

namespace {

struct KindLook {
    const char* badge;
    const char* symbol;
};

KindLook look_of(api::ConnectionKind kind) {
    switch (kind) {
        case api::ConnectionKind::App: return {"catalog.item.kind.app", "macwindow"};
        case api::ConnectionKind::Terminal: return {"catalog.item.kind.term", "terminal"};
        case api::ConnectionKind::Desktop: break;
    }
    return {"catalog.item.kind.desktop", "desktopcomputer"};
}

TextRef favorite_label(const interface::AccessItem& item) {
    return {item.favorite ? "catalog.item.unfavorite" : "catalog.item.favorite", {}};
}

}  // namespace

CardLook card_look(const interface::AccessItem& item) {
    const KindLook kind = look_of(item.kind);
    return {{kind.badge, {}},
            kind.symbol,
            favorite_label(item),
            {item.online ? "catalog.item.available" : "catalog.item.unavailable", {}},
            item.online ? 1.0 : 0.6};
}

CardMenu card_menu(const interface::Snapshot& snapshot, const interface::AccessItem& item) {
    std::optional<std::string> link;
    if (snapshot.currentWorkspace) link = deep_link::build(snapshot.currentWorkspace->alias, item.id);
    return {favorite_label(item), std::move(link), item.kind != api::ConnectionKind::Terminal};
}

}  // namespace ombrivale::desktop
