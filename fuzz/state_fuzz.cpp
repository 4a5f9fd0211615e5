// Arbitrary bytes through the state file's lenient reader: anything that runs as the user can
// write state.json. Text that is not JSON must be refused at a place inside it; everything else
// reads, and what is written back reads back the same.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "invariants.h"
#include "local_state/local_state.h"

namespace local_state = ombrivale::local_state;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    ombrivale::fuzz::check_round_trip(input, local_state::local_state_from_json, local_state::local_state_json);

    // The recent-list rule keeps at most three, the chosen one first, whatever the file held.
    if (auto read = local_state::local_state_from_json(input)) {
        local_state::use_workspace(*read, "w");
        if (read->recent_workspaces.size() > 3 || read->recent_workspaces.front() != "w")
            ombrivale::fuzz::broken("recent list", local_state::local_state_json(*read));
    }
    return 0;
}
