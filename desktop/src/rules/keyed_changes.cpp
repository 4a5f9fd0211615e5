#include "rules/keyed_changes.h"

#include <algorithm>
#include <cstring>

namespace ombrivale::desktop {

namespace {

// Row keys are short texts, hashed for every row of every snapshot: eight bytes at a time.
std::uint64_t mix(std::uint64_t hash, std::string_view text) {
    constexpr std::uint64_t multiplier = 0x9e3779b97f4a7c15ULL;
    std::size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + at, 8);
        hash = (hash ^ word) * multiplier;
        hash ^= hash >> 32;
    }
    std::uint64_t tail = text.size();
    // An empty view may hold no address at all, and memcpy must never see a null pointer.
    if (at < text.size()) std::memcpy(&tail, text.data() + at, text.size() - at);
    hash = (hash ^ tail ^ (std::uint64_t{text.size()} << 56)) * multiplier;
    return hash ^ (hash >> 29);
}

std::uint64_t hash_of(const RowKey& key) { return mix(mix(key.part, key.group), key.id); }

// Where each key of a list stands: open addressing in one flat table, no allocation per key.
class KeyIndex {
public:
    static std::optional<KeyIndex> of(std::span<const RowKey> keys) {
        KeyIndex index(keys);
        for (std::size_t at = 0; at < keys.size(); ++at)
            if (!index.insert(at)) return std::nullopt;
        return index;
    }

    // The position of the key in the list, or none.
    std::optional<std::size_t> find(const RowKey& key) const {
        if (keys_.empty()) return std::nullopt;
        const std::uint64_t hash = hash_of(key);
        for (std::size_t slot = hash & mask_;; slot = (slot + 1) & mask_) {
            const Slot& entry = slots_[slot];
            if (entry.position == empty) return std::nullopt;
            if (entry.hash == hash && keys_[entry.position] == key) return entry.position;
        }
    }

    bool contains(const RowKey& key) const { return find(key).has_value(); }

private:
    static constexpr std::size_t empty = SIZE_MAX;

    struct Slot {
        std::uint64_t hash = 0;
        std::size_t position = empty;
    };

    explicit KeyIndex(std::span<const RowKey> keys) : keys_(keys) {
        std::size_t size = 16;
        while (size < keys.size() * 2) size *= 2;
        slots_.resize(size);
        mask_ = size - 1;
    }

    // False when the key is there already.
    bool insert(std::size_t position) {
        const std::uint64_t hash = hash_of(keys_[position]);
        for (std::size_t slot = hash & mask_;; slot = (slot + 1) & mask_) {
            Slot& entry = slots_[slot];
            if (entry.position == empty) {
                entry = {hash, position};
                return true;
            }
            if (entry.hash == hash && keys_[entry.position] == keys_[position]) return false;
        }
    }

    std::span<const RowKey> keys_;
    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
};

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

// A search that only narrows or only widens keeps the rows that stay in their order: one walk over
// both middles then finds every row that goes (or comes) without hashing a key, which is what
// makes the first letter of a query and its last backspace cheap over tens of thousands of rows.
// False, with nothing recorded, when neither middle is the other with rows taken out.
bool match_in_order(std::span<const RowKey> old_middle, std::span<const RowKey> new_middle, std::size_t head,
                    std::vector<ListChange>& changes, std::vector<std::size_t>& old_of) {
    const bool narrows = new_middle.size() <= old_middle.size();
    const auto longer = narrows ? old_middle : new_middle;
    const auto shorter = narrows ? new_middle : old_middle;
    std::vector<std::size_t> extra;  // positions in `longer` that the shorter list lacks
    std::size_t matched = 0;
    for (std::size_t at = 0; at < longer.size(); ++at) {
        if (matched < shorter.size() && longer[at] == shorter[matched]) {
            old_of[head + (narrows ? matched : at)] = head + (narrows ? at : matched);
            ++matched;
        } else {
            extra.push_back(at);
        }
    }
    if (matched < shorter.size()) {
        std::fill(old_of.begin() + static_cast<std::ptrdiff_t>(head),
                  old_of.begin() + static_cast<std::ptrdiff_t>(head + new_middle.size()), SIZE_MAX);
        return false;
    }
    if (narrows) {
        for (auto at = extra.rbegin(); at != extra.rend(); ++at)
            add_range(changes, ListChange::Kind::Remove, head + *at, head + *at);
    } else {
        for (const std::size_t at : extra) add_range(changes, ListChange::Kind::Insert, head + at, head + at);
    }
    return true;
}

// Any other change: where every key stands in each list.
bool match_by_key(std::span<const RowKey> old_middle, std::span<const RowKey> new_middle, std::size_t head,
                  std::vector<ListChange>& changes, std::vector<std::size_t>& old_of) {
    const auto old_index = KeyIndex::of(old_middle);
    const auto new_index = KeyIndex::of(new_middle);
    if (!old_index || !new_index) return false;

    // Removals, bottom up, so that every index still names the row it named before.
    for (std::size_t at = old_middle.size(); at-- > 0;)
        if (!new_index->contains(old_middle[at])) add_range(changes, ListChange::Kind::Remove, head + at, head + at);

    // What is left of the old middle, in order, as indexes into the old list.
    std::vector<std::size_t> current;
    current.reserve(old_middle.size());
    for (std::size_t at = 0; at < old_middle.size(); ++at)
        if (new_index->contains(old_middle[at])) current.push_back(head + at);

    // Top down: each new row is already in place, moves up from below, or comes in.
    std::size_t placed = 0;  // rows of `current` already in their final place
    for (std::size_t at = 0; at < new_middle.size(); ++at) {
        const std::size_t position = head + at;
        const auto in_old = old_index->find(new_middle[at]);
        if (!in_old) {
            add_range(changes, ListChange::Kind::Insert, position, position);
            continue;
        }
        const std::size_t old_position = head + *in_old;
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
    return true;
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
    std::vector<std::size_t> old_of(to.size(), SIZE_MAX);
    for (std::size_t at = 0; at < head; ++at) old_of[at] = at;
    for (std::size_t at = 0; at < tail; ++at) old_of[to.size() - 1 - at] = from.size() - 1 - at;
    if (!match_in_order(old_middle, new_middle, head, changes, old_of) &&
        !match_by_key(old_middle, new_middle, head, changes, old_of))
        return std::nullopt;

    for (std::size_t at = 0; at < to.size(); ++at)
        if (old_of[at] != SIZE_MAX && !same(old_of[at], at)) add_range(changes, ListChange::Kind::Update, at, at);
    return changes;
}

}  // namespace ombrivale::desktop
