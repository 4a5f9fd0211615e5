#include "presenters/catalog_rows.h"

#include <algorithm>
#include <cmath>

namespace ombrivale::desktop {

int grid_columns(double list_width) {
    const double usable = list_width - 2 * CatalogLayout::padding + CatalogLayout::card_spacing;
    const double fit = std::floor(usable / (CatalogLayout::min_card_width + CatalogLayout::card_spacing));
    return std::max(1, static_cast<int>(std::isfinite(fit) ? std::min(fit, 1000.0) : 1.0));
}

std::vector<CatalogRow> catalog_rows(const std::vector<interface::SectionSnapshot>& sections, state::View view,
                                     int columns) {
    const std::size_t per_row = view == state::View::List ? 1 : static_cast<std::size_t>(std::max(1, columns));
    const double row_spacing = view == state::View::List ? CatalogLayout::list_spacing : CatalogLayout::card_spacing;
    std::vector<CatalogRow> rows;
    const auto section_gap = [&] { return rows.empty() ? 0.0 : CatalogLayout::section_spacing; };
    for (std::size_t at = 0; at < sections.size(); ++at) {
        const auto& section = sections[at];
        const bool titled = section.title.has_value();
        if (titled) rows.push_back({CatalogRow::Kind::Header, at, 0, 0, 0, section_gap()});
        if (titled && section.collapsed) continue;
        for (std::size_t first = 0; first < section.items.size(); first += per_row) {
            double gap = row_spacing;
            if (first == 0) gap = titled ? CatalogLayout::header_spacing : section_gap();
            rows.push_back({CatalogRow::Kind::Cards, at, first, std::min(per_row, section.items.size() - first),
                            first / per_row, gap});
        }
    }
    return rows;
}

RowKey catalog_row_key(const std::vector<interface::SectionSnapshot>& sections, const CatalogRow& row,
                       state::View view) {
    const auto& section = sections[row.section];
    if (row.kind == CatalogRow::Kind::Header) return {section.key, {}, 0};
    if (view == state::View::List) return {section.key, section.items.id(row.first), 1};
    return {section.key, {}, static_cast<std::uint32_t>(2 + row.place)};
}

bool same_catalog_row(const std::vector<interface::SectionSnapshot>& old_sections, const CatalogRow& old_row,
                      const std::vector<interface::SectionSnapshot>& new_sections, const CatalogRow& new_row) {
    if (old_row.kind != new_row.kind || old_row.count != new_row.count || old_row.top_gap != new_row.top_gap)
        return false;
    const auto& was = old_sections[old_row.section];
    const auto& now = new_sections[new_row.section];
    if (new_row.kind == CatalogRow::Kind::Header)
        return was.title == now.title && was.collapsed == now.collapsed && was.items.size() == now.items.size();
    for (std::size_t at = 0; at < new_row.count; ++at)
        if (was.items.identity(old_row.first + at) != now.items.identity(new_row.first + at)) return false;
    return true;
}

}  // namespace ombrivale::desktop
