/*
 * Checks plan_list_changes, which turns an old and a new list of row keys into Remove, Insert,
 * Move and Update steps, or gives no plan when repeated keys cannot be paired. Lists are written
 * as letter strings and parsed by `rows`. `plan` builds keys in a single section and passes a
 * callback that reports a row's content as unchanged unless the row is starred. expect_plan_turns
 * replays the steps on the old names and checks that they reach the new list. Fixed cases pin the
 * exact steps, and seeded random rounds check that every plan replays correctly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "rules/keyed_changes.h"

namespace ombrivale::desktop {
namespace {

using Kind = ListChange::Kind;

// Rows named by one letter each; a '*' after a letter in the new list marks a row whose content
// changed.
struct Rows {
    std::vector<std::string> names;
    std::vector<bool> changed;
};

// Each letter is one row name, and a '*' sets the changed flag of the letter just before it.
Rows rows(std::string_view spec) {
    Rows out;
    for (std::size_t at = 0; at < spec.size(); ++at) {
        if (spec[at] == '*') {
            out.changed.back() = true;
            continue;
        }
        out.names.emplace_back(1, spec[at]);
        out.changed.push_back(false);
    }
    return out;
}

std::vector<RowKey> keys(const std::vector<std::string>& names) {
    std::vector<RowKey> out;
    // Every key shares the same section and the same third field, so rows differ only by name.
    for (const auto& name : names) out.push_back({"section", name, 0});
    return out;
}

// Applies the changes as a list view would and checks that they give the new list, announcing as
// updated exactly the rows that stayed and changed (a row that comes in is new anyway).
void expect_plan_turns(const Rows& from, const Rows& to, const std::vector<ListChange>& changes) {
    std::vector<std::string> live = from.names;
    std::set<std::string> updated;
    for (const ListChange& change : changes) {
        switch (change.kind) {
            case Kind::Remove:
                // A Remove erases old positions first..last inclusive from the live list. Later
                // removals must therefore lie above earlier ones, which is why the plans list them
                // from the bottom up.
                ASSERT_LE(change.last, live.size() - 1);
                live.erase(live.begin() + change.first, live.begin() + change.last + 1);
                break;
            case Kind::Insert:
                // An Insert copies rows first..last of the new list into the same positions. This
                // holds only if the insertions run from the top down.
                live.insert(live.begin() + change.first, to.names.begin() + change.first,
                            to.names.begin() + change.last + 1);
                break;
            case Kind::Move: {
                // A Move takes the row at `first` up to the earlier position `to`.
                ASSERT_LT(change.to, change.first);
                const std::string moved = live[change.first];
                live.erase(live.begin() + change.first);
                live.insert(live.begin() + change.to, moved);
                break;
            }
            case Kind::Update:
                // Update positions are indices into the new list.
                for (std::size_t at = change.first; at <= change.last; ++at) updated.insert(to.names[at]);
                break;
        }
    }
    EXPECT_EQ(live, to.names);
    std::set<std::string> want;
    // Only starred rows that already existed before are expected to be announced as updated.
    for (std::size_t at = 0; at < to.names.size(); ++at)
        if (to.changed[at] && std::ranges::find(from.names, to.names[at]) != from.names.end())
            want.insert(to.names[at]);
    EXPECT_EQ(updated, want);
}

std::vector<ListChange> plan(const Rows& from, const Rows& to) {
    const auto old_keys = keys(from.names);
    const auto new_keys = keys(to.names);
    const auto changes =
        plan_list_changes(old_keys, new_keys, [&](std::size_t, std::size_t at) { return !to.changed[at]; });
    EXPECT_TRUE(changes.has_value());
    return changes.value_or(std::vector<ListChange>{});
}

TEST(KeyedChanges, FewestChangesThatTurnOneListIntoTheNext) {
    struct Case {
        const char* name;
        const char* from;
        const char* to;
        std::vector<ListChange> changes;
    };
    // For "abcdefg" to "adg", e..f (4..5) goes before b..c (1..2), so 1..2 still points at b and
    // c. For "xabc" to "bxac", the single Move takes b from position 2 to position 0.
    const Case cases[] = {
        {"nothing changed", "abcd", "abcd", {}},
        {"a search narrows: ranges go, bottom first",
         "abcdefg",
         "adg",
         {{Kind::Remove, 4, 5, 0}, {Kind::Remove, 1, 2, 0}}},
        {"a search widens: ranges come, top first",
         "adg",
         "abcdefg",
         {{Kind::Insert, 1, 2, 0}, {Kind::Insert, 4, 5, 0}}},
        {"one row changed content", "abcd", "ab*cd", {{Kind::Update, 1, 1, 0}}},
        {"an access became a favourite: it leaves and comes in elsewhere", "xabc", "bxac", {{Kind::Move, 2, 2, 0}}},
        {"everything replaced", "abc", "xyz", {{Kind::Remove, 0, 2, 0}, {Kind::Insert, 0, 2, 0}}},
        {"from empty", "", "ab", {{Kind::Insert, 0, 1, 0}}},
        {"to empty", "ab", "", {{Kind::Remove, 0, 1, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Rows from = rows(c.from);
        const Rows to = rows(c.to);
        const auto changes = plan(from, to);
        EXPECT_EQ(changes, c.changes);
        expect_plan_turns(from, to, changes);
    }
}

TEST(KeyedChanges, AnyReorderingIsReachable) {
    // A fixed seed makes the 300 rounds the same on every run.
    std::mt19937 random(2024);
    const std::string alphabet = "abcdefghijklmnopqrstuvwxyz";
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        std::string from = alphabet;
        std::shuffle(from.begin(), from.end(), random);
        // Each list holds 0 to 11 distinct letters, and about one new row in four is starred.
        from.resize(random() % 12);
        std::string to = alphabet;
        std::shuffle(to.begin(), to.end(), random);
        to.resize(random() % 12);
        for (std::size_t at = 0; at < to.size(); ++at)
            if (random() % 4 == 0) to.insert(at + 1, "*"), ++at;
        expect_plan_turns(rows(from), rows(to), plan(rows(from), rows(to)));
    }
}

// A search over a long list only narrows or only widens it, taking out or bringing back scattered
// rows while the rest keep their order; some of the rows that stay show new content.
TEST(KeyedChanges, ALongListThatOnlyNarrowsOrWidens) {
    std::mt19937 random(7);
    const std::string alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        std::string longer;
        std::string shorter;
        for (const char name : alphabet) {
            longer += name;
            // The shorter list keeps about two letters in three, in their original order.
            if (random() % 3 != 0) shorter += name;
        }
        const bool narrows = round % 2 == 0;
        std::string to = narrows ? shorter : longer;
        for (std::size_t at = 0; at < to.size(); ++at)
            if (random() % 5 == 0) to.insert(at + 1, "*"), ++at;
        const Rows from = rows(narrows ? longer : shorter);
        const auto changes = plan(from, rows(to));
        expect_plan_turns(from, rows(to), changes);
        for (const ListChange& change : changes)
            EXPECT_TRUE(change.kind == Kind::Update || change.kind == (narrows ? Kind::Remove : Kind::Insert));
    }
}

// Once one list is the other with rows taken out, a repeated key cannot confuse which row is which.
TEST(KeyedChanges, ARepeatedKeyInAListThatOnlyNarrows) {
    const Rows from = rows("abac");
    const Rows to = rows("bc");
    const auto changes = plan(from, to);
    // Both copies of 'a' go, position 2 before position 0, so which 'a' is which does not matter.
    EXPECT_EQ(changes, (std::vector<ListChange>{{Kind::Remove, 2, 2, 0}, {Kind::Remove, 0, 0, 0}}));
    expect_plan_turns(from, to, changes);
}

TEST(KeyedChanges, ARepeatedKeyAsksForAWholeReplacement) {
    const std::vector<std::string> old_names = {"a", "b", "c"};
    const std::vector<std::string> new_names = {"b", "b", "a"};
    const auto old_keys = keys(old_names);
    const auto new_keys = keys(new_names);
    // 'b' appears twice in the new list, so no plan is given and the caller has to replace the
    // list whole.
    EXPECT_FALSE(plan_list_changes(old_keys, new_keys, [](std::size_t, std::size_t) { return true; }).has_value());
}

}  // namespace
}  // namespace ombrivale::desktop
