#include "presenters/catalog_rows.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_map>

#include "presenters/text_ref.h"
#include "text/shown.h"

namespace ombrivale::desktop {

int grid_columns(double list_width) {
    const double usable = list_width - 2 * CatalogLayout::padding + CatalogLayout::card_spacing;
    const double fit = std::floor(usable / (CatalogLayout::min_card_width + CatalogLayout::card_spacing));
    return std::max(1, static_cast<int>(std::isfinite(fit) ? std::min(fit, 1000.0) : 1.0));
}

namespace {

// The space above a section's first row: none at the top of the list.
double section_gap(std::size_t first_row) { return first_row == 0 ? 0.0 : CatalogLayout::section_spacing; }

}  // namespace

CatalogRows::CatalogRows(const std::vector<interface::SectionSnapshot>& sections, local_state::View view, int columns)
    : per_row_(view == local_state::View::List ? 1 : static_cast<std::size_t>(std::max(1, columns))),
      row_spacing_(view == local_state::View::List ? CatalogLayout::list_spacing : CatalogLayout::card_spacing),
      card_height_(view == local_state::View::List ? CatalogLayout::list_row_height : CatalogLayout::grid_card_height) {
    sections_.reserve(sections.size());
    double top = 0;
    for (const auto& section : sections) {
        const bool titled = section.title.has_value();
        const SectionRows rows{.first_row = size_,
                               .items = section.items.size(),
                               .heading = titled,
                               .shows_cards = !(titled && section.collapsed),
                               .top = top};
        sections_.push_back(rows);
        const std::size_t count = (titled ? 1 : 0) + card_rows(rows);
        size_ += count;
        top += height_of_rows(rows, count);
    }
}

std::size_t CatalogRows::card_rows(const SectionRows& section) const {
    return section.shows_cards ? (section.items + per_row_ - 1) / per_row_ : 0;
}

std::size_t CatalogRows::rows_of(std::size_t section) const {
    return (sections_[section].heading ? 1 : 0) + card_rows(sections_[section]);
}

std::size_t CatalogRows::section_of(std::size_t row) const {
    // The last section that begins at or before the row: the one that holds it, since a section
    // without rows begins where the next one does.
    const auto after =
        std::upper_bound(sections_.begin(), sections_.end(), row,
                         [](std::size_t at, const SectionRows& section) { return at < section.first_row; });
    return static_cast<std::size_t>(after - sections_.begin()) - 1;
}

CatalogRow CatalogRows::operator[](std::size_t row) const {
    const std::size_t index = section_of(row);
    return row_in(index, row - sections_[index].first_row);
}

CatalogRow CatalogRows::row_in(std::size_t index, std::size_t place) const {
    const SectionRows& section = sections_[index];
    if (section.heading) {
        if (place == 0)
            return {.kind = CatalogRow::Kind::Header, .section = index, .top_gap = section_gap(section.first_row)};
        --place;
    }
    const std::size_t first = place * per_row_;
    double gap = row_spacing_;
    if (place == 0) gap = first_cards_gap(section);
    return {.kind = CatalogRow::Kind::Cards,
            .section = index,
            .first = first,
            .count = std::min(per_row_, section.items - first),
            .top_gap = gap};
}

double CatalogRows::first_cards_gap(const SectionRows& section) {
    return section.heading ? CatalogLayout::header_spacing : section_gap(section.first_row);
}

double CatalogRows::height_of_rows(const SectionRows& section, std::size_t rows) const {
    double height = 0;
    if (section.heading && rows > 0) {
        height = section_gap(section.first_row) + CatalogLayout::heading_height;
        --rows;
    }
    if (rows == 0) return height;
    return height + first_cards_gap(section) + static_cast<double>(rows) * card_height_ +
           static_cast<double>(rows - 1) * row_spacing_;
}

double CatalogRows::height_of(std::size_t row) const {
    const CatalogRow shown = (*this)[row];
    return shown.top_gap + (shown.kind == CatalogRow::Kind::Header ? CatalogLayout::heading_height : card_height_);
}

double CatalogRows::top_of(std::size_t row) const {
    const SectionRows& section = sections_[section_of(row)];
    return section.top + height_of_rows(section, row - section.first_row);
}

std::size_t CatalogRows::row_at(double y) const {
    // The last row that begins at or above the height.
    std::size_t low = 0;
    std::size_t high = size_;
    while (high - low > 1) {
        const std::size_t middle = low + (high - low) / 2;
        if (top_of(middle) <= y)
            low = middle;
        else
            high = middle;
    }
    return low;
}

HeadingText heading_text(const interface::SectionSnapshot& section, i18n::Language language) {
    std::string title = shown_name(language, section.title.value_or(std::string()));
    std::string spoken = text::isolated(title) + " (" + std::to_string(section.items.size()) + ")";
    return {.title = std::move(title), .spoken = std::move(spoken)};
}

bool headings_fold(const interface::Snapshot& snapshot) { return snapshot.search.empty(); }

namespace {

// Collects the changes of one plan: the removals and insertions in the order found, the updates
// apart, adjacent rows joined into one range.
class Plan {
public:
    void remove(std::size_t at, std::size_t count) {
        if (count > 0) structure_.push_back({.kind = ListChange::Kind::Remove, .first = at, .last = at + count - 1});
    }
    void insert(std::size_t at, std::size_t count) {
        if (count > 0) structure_.push_back({.kind = ListChange::Kind::Insert, .first = at, .last = at + count - 1});
    }
    // Rows come in order, a row at most once after another that touches it.
    void update(std::size_t at, std::size_t count = 1) {
        if (count == 0) return;
        if (!updates_.empty() && updates_.back().last + 1 >= at) {
            updates_.back().last = std::max(updates_.back().last, at + count - 1);
            return;
        }
        updates_.push_back({.kind = ListChange::Kind::Update, .first = at, .last = at + count - 1});
    }
    std::vector<ListChange> changes() && {
        structure_.insert(structure_.end(), updates_.begin(), updates_.end());
        return std::move(structure_);
    }

private:
    std::vector<ListChange> structure_;
    std::vector<ListChange> updates_;
};

// Whether a row of cards that stays in place shows the same: the same space above it and the very
// same accesses, unchanged (the engine builds a new item for every change).
bool same_cards(const CatalogRow& was, const CatalogRow& is, const interface::AccessItems& old_items,
                const interface::AccessItems& new_items) {
    if (was.top_gap != is.top_gap || was.first != is.first || was.count != is.count) return false;
    for (std::size_t card = 0; card < was.count; ++card)
        if (old_items.identity(was.first + card) != new_items.identity(is.first + card)) return false;
    return true;
}

class CatalogPlanner {
public:
    CatalogPlanner(const ShownCatalog& before, const ShownCatalog& now) : before_(before), now_(now) {
        for (std::size_t at = 0; at < before.sections.size(); ++at) old_index_.emplace(before.sections[at].key, at);
    }

    std::vector<ListChange> plan() && {
        for (std::size_t section = 0; section < now_.sections.size(); ++section) {
            const auto found = old_index_.find(now_.sections[section].key);
            // A section that moved up is taken out below and comes in again here.
            if (found == old_index_.end() || found->second < next_old_) {
                plan_.insert(at_, now_.rows.rows_of(section));
                at_ += now_.rows.rows_of(section);
                continue;
            }
            remove_old_until(found->second);
            keep(found->second, section);
            next_old_ = found->second + 1;
        }
        remove_old_until(before_.sections.size());
        return std::move(plan_).changes();
    }

private:
    // The old sections before this one go.
    void remove_old_until(std::size_t old_section) {
        std::size_t rows = 0;
        for (; next_old_ < old_section; ++next_old_) rows += before_.rows.rows_of(next_old_);
        plan_.remove(at_, rows);
    }

    // What every row of a section shows of it, its heading and its rows of cards alike: the title,
    // the number of accesses and the fold, in the language (an empty title reads as a placeholder).
    bool shows_same_section(std::size_t old_section, std::size_t new_section) const {
        const auto& was = before_.sections[old_section];
        const auto& is = now_.sections[new_section];
        return before_.language == now_.language && was.title == is.title && was.collapsed == is.collapsed &&
               was.items.size() == is.items.size();
    }

    void keep(std::size_t old_section, std::size_t new_section) {
        const bool old_heading = before_.rows.has_heading(old_section);
        const bool new_heading = now_.rows.has_heading(new_section);
        const bool same_section = shows_same_section(old_section, new_section);
        if (old_heading && new_heading) {
            if (!same_section ||
                before_.rows.row_in(old_section, 0).top_gap != now_.rows.row_in(new_section, 0).top_gap)
                plan_.update(at_);
            ++at_;
        } else if (old_heading) {
            plan_.remove(at_, 1);
        } else if (new_heading) {
            plan_.insert(at_, 1);
            ++at_;
        }

        const std::size_t old_first = old_heading ? 1 : 0;
        const std::size_t new_first = new_heading ? 1 : 0;
        const std::size_t old_cards = before_.rows.rows_of(old_section) - old_first;
        const std::size_t new_cards = now_.rows.rows_of(new_section) - new_first;
        const std::size_t kept = std::min(old_cards, new_cards);
        // Rows of a section that grew or shrank show other accesses almost all, and every one of
        // them its count: they are updated without comparing them one by one.
        if (!same_section) {
            plan_.update(at_, kept);
        } else {
            const auto& old_items = before_.sections[old_section].items;
            const auto& new_items = now_.sections[new_section].items;
            for (std::size_t row = 0; row < kept; ++row) {
                if (!same_cards(before_.rows.row_in(old_section, old_first + row),
                                now_.rows.row_in(new_section, new_first + row), old_items, new_items))
                    plan_.update(at_ + row);
            }
        }
        at_ += kept;
        plan_.remove(at_, old_cards - kept);
        plan_.insert(at_, new_cards - kept);
        at_ += new_cards - kept;
    }

    const ShownCatalog& before_;
    const ShownCatalog& now_;
    std::unordered_map<std::string_view, std::size_t> old_index_;
    Plan plan_;
    // The row being worked on, in the list as it stands: every row above it is final.
    std::size_t at_ = 0;
    std::size_t next_old_ = 0;
};

}  // namespace

std::vector<ListChange> plan_catalog_changes(const ShownCatalog& before, const ShownCatalog& now) {
    return CatalogPlanner(before, now).plan();
}

}  // namespace ombrivale::desktop
