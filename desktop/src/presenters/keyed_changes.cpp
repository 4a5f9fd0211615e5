#include "presenters/keyed_changes.h"

#include <unordered_map>
#include <unordered_set>

namespace ombrivale::desktop {

namespace {

struct KeyHash {
    std::size_t operator()(const RowKey& key) const {
        const std::size_t group = std::hash<std::string_view>{}(key.group);
        const std::size_t id = std::hash<std::string_view>{}(key.id);
        return group ^ (id + 0x9e3779b97f4a7c15ULL + (group << 6) + (group >> 2)) ^ (std::size_t{key.part} << 1);
    }
};

using KeyIndex = std::unordered_map<RowKey, std::size_t, KeyHash>;

std::optional<KeyIndex> index_of(std::span<const RowKey> keys) {
    KeyIndex index;
    index.reserve(keys.size());
    for (std::size_t at = 0; at < keys.size(); ++at)
        if (!index.emplace(keys[at], at).second) return std::nullopt;
    return index;
}

// Appends [first, last] as a change, joining it to the previous one when they touch.
void add_range(std::vector<ListChange>& changes, ListChange::Kind kind, std::size_t first, std::size_t last) {
    if (!changes.empty()) {
        ListChange& previous = changes.back();
        if (previous.kind == kind && kind == ListChange::Kind::Remove && previous.first == last + 1) {
            previous.first = first;
            return;
        }
        if (previous.kind == kind && kind != ListChange::Kind::Remove && previous.last + 1 == first) {
            previous.last = last;
            return;
        }
    }
    changes.push_back({kind, first, last, 0});
}

}  // namespace

std::optional<std::vector<ListChange>> plan_list_changes(std::span<const RowKey> from, std::span<const RowKey> to,
                                                         const SameContent& same) {
    std::vector<ListChange> changes;
    // Long stretches that did not move (a search that only narrows, an icon that arrived) cost no
    // hashing: the common ends are matched first.
    std::size_t head = 0;
    while (head < from.size() && head < to.size() && from[head] == to[head]) ++head;
    std::size_t tail = 0;
    while (tail < from.size() - head && tail < to.size() - head &&
           from[from.size() - 1 - tail] == to[to.size() - 1 - tail])
        ++tail;

    const auto old_middle = from.subspan(head, from.size() - head - tail);
    const auto new_middle = to.subspan(head, to.size() - head - tail);
    const auto old_index = index_of(old_middle);
    const auto new_index = index_of(new_middle);
    if (!old_index || !new_index) return std::nullopt;

    // Removals, bottom up, so that every index still names the row it named before.
    for (std::size_t at = old_middle.size(); at-- > 0;)
        if (!new_index->contains(old_middle[at])) add_range(changes, ListChange::Kind::Remove, head + at, head + at);

    // What is left of the old middle, in order, as indexes into the old list.
    std::vector<std::size_t> current;
    current.reserve(old_middle.size());
    for (std::size_t at = 0; at < old_middle.size(); ++at)
        if (new_index->contains(old_middle[at])) current.push_back(head + at);

    // Top down: each new row is already in place, moves up from below, or comes in.
    std::vector<std::size_t> old_of(to.size(), SIZE_MAX);
    for (std::size_t at = 0; at < head; ++at) old_of[at] = at;
    for (std::size_t at = 0; at < tail; ++at) old_of[to.size() - 1 - at] = from.size() - 1 - at;
    std::size_t placed = 0;  // rows of `current` already in their final place
    for (std::size_t at = 0; at < new_middle.size(); ++at) {
        const std::size_t position = head + at;
        const auto in_old = old_index->find(new_middle[at]);
        if (in_old == old_index->end()) {
            add_range(changes, ListChange::Kind::Insert, position, position);
            continue;
        }
        const std::size_t old_position = head + in_old->second;
        old_of[position] = old_position;
        if (current[placed] == old_position) {
            ++placed;
            continue;
        }
        // Further down: bring it up here.
        std::size_t below = placed + 1;
        while (current[below] != old_position) ++below;
        changes.push_back({ListChange::Kind::Move, position + (below - placed), position + (below - placed), position});
        current.erase(current.begin() + static_cast<std::ptrdiff_t>(below));
        current.insert(current.begin() + static_cast<std::ptrdiff_t>(placed), old_position);
        ++placed;
    }

    for (std::size_t at = 0; at < to.size(); ++at)
        if (old_of[at] != SIZE_MAX && !same(old_of[at], at)) add_range(changes, ListChange::Kind::Update, at, at);
    return changes;
}

}  // namespace ombrivale::desktop
