#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "reducer_cases.h"

namespace ombrivale::state {
namespace {

using namespace testing;

// The first position holding the id, or the number of ids: what ItemList::position_of must say.
std::size_t model_position(const std::vector<std::string>& ids, std::string_view id) {
    return static_cast<std::size_t>(std::ranges::find(ids, id) - ids.begin());
}

ItemList list_of(const std::vector<std::string>& ids) {
    std::vector<api::Access> accesses;
    for (const auto& id : ids) accesses.push_back(access(id));
    return items_of(accesses).get();
}

// Looking up an id the table lacks walks the probes until an empty slot: a table without one never
// answers.
bool keeps_an_empty_slot(const ItemList& list) {
    const auto& slots = list.index().by_id;
    return slots.empty() ||
           std::ranges::any_of(slots, [](const auto& slot) { return slot.at == CatalogIndex::IdEntry::empty; });
}

void expect_finds_as_model(const ItemList& list, const std::vector<std::string>& ids) {
    ASSERT_TRUE(keeps_an_empty_slot(list)) << "a lookup of an unknown id would never end";
    std::vector<std::string> asked = ids;
    for (const char* unknown : {"", "gone", "a", "a0x", "x0", "x1", "x2", "x3", "x4", "x5", "x6", "x7", "x8", "x9"})
        asked.emplace_back(unknown);
    for (const auto& id : asked) EXPECT_EQ(list.position_of(id), model_position(ids, id)) << "id \"" << id << '"';
}

// Every size up to a few growths of the id table and past the list's node width (32), then the sizes
// around each further growth (the table holds at most two thirds of a power of two) and around each
// power of two, up to one past a list of two levels of nodes.
std::vector<std::size_t> sizes_to_check() {
    std::vector<std::size_t> sizes;
    for (std::size_t size = 0; size <= 70; ++size) sizes.push_back(size);
    for (std::size_t power = 128; power <= 1024; power *= 2) {
        for (const std::size_t size : {power * 2 / 3, power}) sizes.insert(sizes.end(), {size - 1, size, size + 1});
    }
    return sizes;
}

// Checked against a linear search, for ids held once or twice (the first one wins) and for ids the
// list does not hold.
TEST(ItemList, FindsIdsAsALinearSearchDoes) {
    for (const std::size_t size : sizes_to_check()) {
        SCOPED_TRACE(::testing::Message() << size << " items");
        std::vector<std::string> distinct;
        std::vector<std::string> twice;
        for (std::size_t at = 0; at < size; ++at) {
            distinct.push_back("a" + std::to_string(at));
            twice.push_back("a" + std::to_string(at / 2));
        }
        expect_finds_as_model(list_of(distinct), distinct);
        expect_finds_as_model(list_of(twice), twice);

        // An item replaced by one of another id moves its id; past the end nothing is replaced.
        ItemList changed = list_of(distinct);
        for (const std::size_t at : {size / 2, size}) {
            changed.replace(at, Shared<Item>(Item{.access = access("new"), .icon = std::nullopt}));
            if (at < size) distinct[at] = "new";
            expect_finds_as_model(changed, distinct);
        }
    }
}

}  // namespace
}  // namespace ombrivale::state
