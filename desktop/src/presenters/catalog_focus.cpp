#include "presenters/catalog_focus.h"

#include <algorithm>
#include <string_view>

namespace ombrivale::desktop {

namespace {

std::optional<std::size_t> section_keyed(const std::vector<interface::SectionSnapshot>& sections,
                                         std::string_view key) {
    for (std::size_t at = 0; at < sections.size(); ++at)
        if (sections[at].key == key) return at;
    return std::nullopt;
}

// Where the access is among the items, looked for first where it was.
std::optional<std::size_t> place_of(const interface::AccessItems& items, std::string_view id, std::size_t was) {
    if (was < items.size() && items.id(was) == id) return was;
    for (std::size_t at = 0; at < items.size(); ++at)
        if (items.id(at) == id) return at;
    return std::nullopt;
}

// The access shown in another section than this one.
std::optional<CatalogSpot> elsewhere(const ShownCatalog& now, std::string_view id, std::optional<std::size_t> not_in) {
    for (std::size_t section = 0; section < now.sections.size(); ++section) {
        if (section == not_in || !now.rows.shows_cards(section)) continue;
        if (const auto item = place_of(now.sections[section].items, id, 0))
            return CatalogSpot{.section = section, .item = item};
    }
    return std::nullopt;
}

std::optional<CatalogSpot> same_row(const CatalogRows& before, const CatalogSpot& spot, const CatalogRows& now) {
    if (now.size() == 0) return std::nullopt;
    return spot_at(now, std::min(row_of(before, spot), now.size() - 1), column_of(before, spot));
}

std::optional<CatalogSpot> paged(const CatalogRows& rows, const CatalogSpot& from, double page, bool down) {
    const std::size_t row = row_of(rows, from);
    const std::size_t last = rows.size() - 1;
    if (down ? row == last : row == 0) return std::nullopt;
    const double top = rows.top_of(row);
    std::size_t target = down ? rows.row_at(top + page) : rows.row_at(std::max(0.0, top - page));
    // A page shorter than a row still moves by one.
    if (down)
        target = std::clamp(target, row + 1, last);
    else
        target = std::min(target, row - 1);
    return spot_at(rows, target, column_of(rows, from));
}

}  // namespace

std::size_t row_of(const CatalogRows& rows, const CatalogSpot& spot) {
    const std::size_t first = rows.first_row(spot.section);
    if (!spot.item) return first;
    return first + (rows.has_heading(spot.section) ? 1 : 0) + *spot.item / rows.per_row();
}

std::size_t column_of(const CatalogRows& rows, const CatalogSpot& spot) {
    return spot.item ? *spot.item % rows.per_row() : 0;
}

CatalogSpot spot_at(const CatalogRows& rows, std::size_t row, std::size_t column) {
    const CatalogRow shown = rows[row];
    if (shown.kind == CatalogRow::Kind::Header) return {.section = shown.section, .item = std::nullopt};
    return {.section = shown.section, .item = shown.first + std::min(column, shown.count - 1)};
}

std::optional<CatalogSpot> first_spot(const CatalogRows& rows) {
    if (rows.size() == 0) return std::nullopt;
    for (std::size_t section = 0; section < rows.sections(); ++section)
        if (rows.shows_cards(section)) return CatalogSpot{.section = section, .item = 0};
    return spot_at(rows, 0, 0);
}

std::optional<CatalogSpot> moved(const CatalogRows& rows, const CatalogSpot& from, CatalogMove move, double page) {
    const std::size_t row = row_of(rows, from);
    const std::size_t column = column_of(rows, from);
    switch (move) {
        case CatalogMove::Left:
            if (!from.item || column == 0) return std::nullopt;
            return CatalogSpot{.section = from.section, .item = *from.item - 1};
        case CatalogMove::Right:
            if (!from.item || column + 1 >= rows[row].count) return std::nullopt;
            return CatalogSpot{.section = from.section, .item = *from.item + 1};
        case CatalogMove::Up:
            if (row == 0) return std::nullopt;
            return spot_at(rows, row - 1, column);
        case CatalogMove::Down:
            if (row + 1 >= rows.size()) return std::nullopt;
            return spot_at(rows, row + 1, column);
        case CatalogMove::Home: return spot_at(rows, 0, 0);
        case CatalogMove::End: return spot_at(rows, rows.size() - 1, rows.per_row());
        case CatalogMove::PageUp: return paged(rows, from, page, false);
        case CatalogMove::PageDown: return paged(rows, from, page, true);
    }
    return std::nullopt;
}

std::optional<CatalogSpot> followed(const ShownCatalog& before, const CatalogSpot& spot, const ShownCatalog& now) {
    if (now.search != before.search) return first_spot(now.rows);
    const interface::SectionSnapshot& was = before.sections[spot.section];
    const std::optional<std::size_t> section = section_keyed(now.sections, was.key);
    const bool shows_cards = section && now.rows.shows_cards(*section);
    const bool has_heading = section && now.rows.has_heading(*section);
    if (!spot.item) {
        if (has_heading) return CatalogSpot{.section = *section, .item = std::nullopt};
        return same_row(before.rows, spot, now.rows);
    }
    const std::string_view id = was.items.id(*spot.item);
    if (shows_cards) {
        if (const auto item = place_of(now.sections[*section].items, id, *spot.item))
            return CatalogSpot{.section = *section, .item = item};
    } else if (has_heading) {
        // Its section folded: the keyboard stays with the section.
        return CatalogSpot{.section = *section, .item = std::nullopt};
    }
    if (const auto found = elsewhere(now, id, section)) return found;
    if (shows_cards) {
        const std::size_t items = now.sections[*section].items.size();
        return CatalogSpot{.section = *section, .item = std::min(*spot.item, items - 1)};
    }
    return same_row(before.rows, spot, now.rows);
}

}  // namespace ombrivale::desktop
