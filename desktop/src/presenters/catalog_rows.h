#pragma once

#include <cstddef>
#include <vector>

#include "interface/snapshot.h"
#include "rules/keyed_changes.h"
#include "local_state/preferences.h"

// The catalog's sections laid out as the rows of one lazily built list: a heading per titled
// section, then its cards, one per row in the list layout or as many as fit side by side in the
// grid. Only the rows on screen are ever built, so fifty thousand accesses cost what one screen
// costs.
namespace ombrivale::desktop {

struct CatalogLayout {
    static constexpr double min_card_width = 220;
    static constexpr double card_spacing = 16;  // between grid columns and grid rows
    static constexpr double list_spacing = 8;   // between list rows
    static constexpr double section_spacing = 20;
    static constexpr double header_spacing = 12;  // between a heading and its first cards
    static constexpr double padding = 20;
    static constexpr double grid_card_height = 150;
    static constexpr double list_row_height = 56;
};

// As many columns of at least the minimum card width as fit in a list this wide; at least one.
int grid_columns(double list_width);

struct CatalogRow {
    enum class Kind { Header, Cards };
    Kind kind = Kind::Cards;
    // Into the snapshot's sections.
    std::size_t section = 0;
    // Cards: the section's items [first, first + count).
    std::size_t first = 0;
    std::size_t count = 0;
    // Cards: the row's number among the section's rows of cards.
    std::size_t place = 0;
    // The space above the row: what separates it from the row before.
    double top_gap = 0;

    bool operator==(const CatalogRow&) const = default;
};

// A collapsed section shows its heading alone; a section without a title has no heading and always
// shows its cards.
std::vector<CatalogRow> catalog_rows(const std::vector<interface::SectionSnapshot>& sections, state::View view,
                                     int columns);

// A heading is its section; a list row is its access; a grid row is its place in the section, so a
// search that narrows the grid refills the same rows instead of replacing them.
RowKey catalog_row_key(const std::vector<interface::SectionSnapshot>& sections, const CatalogRow& row,
                       state::View view);

// Same heading text, state and count; or the very same accesses, unchanged.
bool same_catalog_row(const std::vector<interface::SectionSnapshot>& old_sections, const CatalogRow& old_row,
                      const std::vector<interface::SectionSnapshot>& new_sections, const CatalogRow& new_row);

}  // namespace ombrivale::desktop
