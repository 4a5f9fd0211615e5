#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "i18n/i18n.h"
#include "interface/snapshot.h"
#include "local_state/preferences.h"
#include "rules/keyed_changes.h"

// The catalog's sections laid out as the rows of one lazily built list: a heading per titled
// section, then its cards, one per row in the list layout or as many as fit side by side in the
// grid. Only where each section begins is worked out; a row is derived when the view asks for it,
// so fifty thousand accesses cost what their sections cost.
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
    static constexpr double heading_height = 24;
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
    // The space above the row: what separates it from the row before.
    double top_gap = 0;

    bool operator==(const CatalogRow&) const = default;
};

// The rows of one snapshot's sections. A collapsed section shows its heading alone; a section
// without a title has no heading and always shows its cards.
class CatalogRows {
public:
    CatalogRows() = default;
    CatalogRows(const std::vector<interface::SectionSnapshot>& sections, local_state::View view, int columns);

    std::size_t size() const { return size_; }
    CatalogRow operator[](std::size_t row) const;
    // The section's row at this place among its own rows, its heading first.
    CatalogRow row_in(std::size_t section, std::size_t place) const;

    // Where the section's rows begin, and how many it has (its heading included).
    std::size_t first_row(std::size_t section) const { return sections_[section].first_row; }
    std::size_t rows_of(std::size_t section) const;
    bool has_heading(std::size_t section) const { return sections_[section].heading; }
    // The section's cards are laid out: it has some, and no folded heading hides them.
    bool shows_cards(std::size_t section) const {
        return sections_[section].shows_cards && sections_[section].items > 0;
    }
    std::size_t sections() const { return sections_.size(); }
    // Accesses side by side in a row of cards.
    std::size_t per_row() const { return per_row_; }

    // Where the row begins in the list, the space above it included, and how tall it is with that
    // space: the list draws the rows at these very places.
    double top_of(std::size_t row) const;
    double height_of(std::size_t row) const;
    // The row that the list shows at this height of its content: the first or last at either end.
    std::size_t row_at(double y) const;

private:
    struct SectionRows {
        std::size_t first_row = 0;
        std::size_t items = 0;
        bool heading = false;
        bool shows_cards = true;
        double top = 0;
    };

    std::size_t card_rows(const SectionRows& section) const;
    // The section that holds the row.
    std::size_t section_of(std::size_t row) const;
    // The space above the section's first row of cards.
    static double first_cards_gap(const SectionRows& section);
    // The height of the section's first rows, the space above each included.
    double height_of_rows(const SectionRows& section, std::size_t rows) const;

    std::vector<SectionRows> sections_;
    std::size_t per_row_ = 1;
    double row_spacing_ = CatalogLayout::card_spacing;
    double card_height_ = CatalogLayout::grid_card_height;
    std::size_t size_ = 0;
};

// A section's heading: its title on one line, with a visible placeholder for an empty one, and what
// a screen reader calls it: the title isolated from the count that follows it.
struct HeadingText {
    std::string title;
    std::string spoken;

    bool operator==(const HeadingText&) const = default;
};

HeadingText heading_text(const interface::SectionSnapshot& section, i18n::Language language);

// Whether a heading folds its section: not while a search is typed, when the engine keeps every
// section open and ignores the toggle.
bool headings_fold(const interface::Snapshot& snapshot);

// A snapshot's catalog as the list shows it. The snapshot must outlive it.
struct ShownCatalog {
    const std::vector<interface::SectionSnapshot>& sections;
    const CatalogRows& rows;
    i18n::Language language;
    // The search the sections are filtered by.
    std::string_view search;
};

// The changes that turn the rows shown before into the rows shown now. Sections are matched by
// their key, and a section that stays keeps its rows in place: its rows come or go at its end, so
// that the rows on screen, their scroll position, open menus and focus survive a snapshot, and a
// keystroke in the search costs what the sections cost, not what their accesses do. A row that
// stays is updated when what it shows differs: what every row shows of its section (title, count,
// fold, language), the space above it, and the accesses of a row of cards, compared access by
// access (an icon arrived, a favourite flipped).
//
// Removals and insertions come first, top down, each numbered in the list as it stands when it is
// applied and none above the one before it (an insertion brings rows of the new list in at the
// same numbers); then the updates, numbered as in the new list. There are no moves.
std::vector<ListChange> plan_catalog_changes(const ShownCatalog& before, const ShownCatalog& now);

}  // namespace ombrivale::desktop
