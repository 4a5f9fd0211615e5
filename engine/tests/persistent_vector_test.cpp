#include "state/persistent_vector.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace ombrivale::state {
namespace {

std::vector<std::string> numbered(std::size_t size) {
    std::vector<std::string> values;
    for (std::size_t at = 0; at < size; ++at) values.push_back("v" + std::to_string(at));
    return values;
}

void expect_holds(const PersistentVector<std::string>& vector, const std::vector<std::string>& model) {
    ASSERT_EQ(vector.size(), model.size());
    EXPECT_EQ(vector.empty(), model.empty());
    std::vector<std::string> indexed;
    for (std::size_t at = 0; at < vector.size(); ++at) indexed.push_back(vector[at]);
    EXPECT_TRUE(indexed == model) << "indexing differs";
    std::vector<std::string> visited;
    vector.for_each([&](const std::string& value) { visited.push_back(value); });
    EXPECT_TRUE(visited == model) << "the walk differs";
}

// Checked against std::vector where a tree of 32-wide nodes breaks: no node, one node part full or
// full, one level more, and the sizes around each further level.
TEST(PersistentVector, AgreesWithAPlainVector) {
    for (const std::size_t size : {0, 1, 2, 31, 32, 33, 63, 64, 65, 1023, 1024, 1025, 32767, 32768, 32769}) {
        SCOPED_TRACE(::testing::Message() << size << " elements");
        const std::vector<std::string> model = numbered(size);
        const PersistentVector<std::string> built(model);
        expect_holds(built, model);

        for (const std::size_t at : {std::size_t{0}, size / 2, size - 1, size, size + 1, std::size_t{32}}) {
            SCOPED_TRACE(::testing::Message() << "replacing at " << at);
            std::vector<std::string> changed_model = model;
            // Past the end there is nothing to replace: the copy is the same list.
            if (at < size) changed_model[at] = "new";
            expect_holds(built.with(at, "new"), changed_model);
        }
        // The copies share the original's nodes: it is still what it was.
        expect_holds(built, model);
    }
}

}  // namespace
}  // namespace ombrivale::state
