/*
 * Builders for the catalog data that desktop tests feed to models and presenters. item wraps an
 * api::Access in a shared state::Item, and favorited copies one with a new flag. section lays
 * items out in their given order. with_status and ready fill in a snapshot's status together with
 * the Pt language and the program version.
 */
#include "support/snapshots.h"

#include <numeric>

#include "version.h"

namespace ombrivale::desktop::testing {

SharedItem item(std::string id, ItemTraits traits) {
    api::Access access;
    // The name is built before id is moved from, so item("a") is named "Acesso a".
    access.name = "Acesso " + id;
    access.id = std::move(id);
    access.type = traits.kind;
    access.online = traits.online;
    access.favorite = traits.favorite;
    std::optional<state::ItemIcon> image;
    // Icon bytes are labelled image/png whatever they hold.
    if (traits.icon)
        image =
            state::ItemIcon{.bytes = state::Shared<std::string>(std::move(*traits.icon)), .content_type = "image/png"};
    return SharedItem(state::Item{.access = std::move(access), .icon = std::move(image)});
}

SharedItem favorited(const SharedItem& item, bool favorite) {
    state::Item changed = *item;
    changed.access.favorite = favorite;
    return SharedItem(std::move(changed));
}

interface::SectionSnapshot section(std::string key, std::optional<std::string> title, std::vector<SharedItem> items,
                                   bool collapsed) {
    // Positions 0 to n-1 select every item in its original order: three items give {0, 1, 2}.
    std::vector<std::uint32_t> positions(items.size());
    std::iota(positions.begin(), positions.end(), 0U);
    state::Items list{state::ItemList(std::move(items))};
    return {.key = std::move(key),
            .title = std::move(title),
            .collapsed = collapsed,
            .items = interface::AccessItems(state::ItemSelection(std::move(list), std::move(positions)))};
}

interface::Snapshot with_status(interface::Status status) {
    interface::Snapshot snapshot;
    snapshot.status = std::move(status);
    snapshot.language = i18n::Language::Pt;
    snapshot.version = std::string(program_version);
    return snapshot;
}

interface::Snapshot ready(std::vector<interface::SectionSnapshot> sections) {
    interface::Snapshot snapshot = with_status(interface::Status::ready{});
    // Empty only when no section holds an item: ready({}) is empty, while one section with two
    // items is not.
    snapshot.empty = true;
    for (const auto& s : sections) snapshot.empty = snapshot.empty && s.items.empty();
    snapshot.sections = std::move(sections);
    return snapshot;
}

interface::WorkspaceItem workspace(std::string alias, std::string label) {
    // An empty label falls back to the alias, so workspace("acme") is labelled "acme".
    if (label.empty()) label = alias;
    return {.alias = std::move(alias), .label = std::move(label)};
}

}  // namespace ombrivale::desktop::testing
