// Arbitrary bytes through the reader of the service's answers to writes, and the refusal built from
// one. A value read is written back and must read back the same: the reader keeps the first place
// of a repeated key with its last value, and a value written has no repeated keys.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "api/answer.h"
#include "invariants.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const nlohmann::ordered_json value = ombrivale::api::read_answer_value(input);
    if (!value.is_null()) {
        const auto written = value.dump();
        if (ombrivale::api::read_answer_value(written) != value)
            ombrivale::fuzz::broken("written answer reads differently", written);
    }
    const ombrivale::Error refused = ombrivale::api::refusal(409, value);
    if (refused.what().empty()) ombrivale::fuzz::broken("refusal without text", input);
    return 0;
}
