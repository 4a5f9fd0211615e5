#pragma once

#include <cstddef>
#include <optional>

#include "presenters/catalog_rows.h"

// Where the keyboard is in the catalog, and where the keys take it: as the item views of the Linux
// desktops do, the arrows move between the cards of a row and between rows (section headings are
// rows of their own), Home and End go to the first and the last, Page Up and Page Down by a screen.
// The place belongs to the access, not to the row: a new snapshot finds the same access again.
namespace ombrivale::desktop {

// A section's heading, or one of its cards; into a snapshot's sections.
struct CatalogSpot {
    std::size_t section = 0;
    // The card's access in the section; none: the heading.
    std::optional<std::size_t> item;

    bool operator==(const CatalogSpot&) const = default;
};

enum class CatalogMove { Left, Right, Up, Down, Home, End, PageUp, PageDown };

// The row of the list that shows the spot, and its place in that row.
std::size_t row_of(const CatalogRows& rows, const CatalogSpot& spot);
std::size_t column_of(const CatalogRows& rows, const CatalogSpot& spot);
// What a row shows at a place: its heading, or its card there (the row's last past its end).
CatalogSpot spot_at(const CatalogRows& rows, std::size_t row, std::size_t column);

// The first card, or the first heading while no section shows cards; none when nothing is shown.
std::optional<CatalogSpot> first_spot(const CatalogRows& rows);

// Where a key takes the keyboard from the spot; none when nothing lies that way (the ends of a row,
// the top, the bottom). Page Up and Page Down go to the row a page of this height away.
std::optional<CatalogSpot> moved(const CatalogRows& rows, const CatalogSpot& from, CatalogMove move, double page);

// The spot in the catalog shown now: the same card of the same section; else the same access in
// another section (a favourite taken out of the favourites is found in its category); else, when the
// access left, the card that took its place in its section, or the heading of a section that no
// longer shows cards; else the place at the same row. None when nothing is shown. A new search
// starts at its first result, as a search does in the item views: the keyboard is in the search
// field then, and looking for the access at every keystroke would cost what the accesses do.
std::optional<CatalogSpot> followed(const ShownCatalog& before, const CatalogSpot& spot, const ShownCatalog& now);

}  // namespace ombrivale::desktop
