#pragma once

#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "error/error.h"

// The answer of a write to the service, read apart from the request that brings it: outside input,
// exercised on its own.
namespace ombrivale::api {

// The answer body as a value, read as the record readers read one: a key repeated in an object
// keeps its first place and takes the last value. Any reading failure (empty, not JSON, too deep)
// leaves null: a write's answer is informative only.
nlohmann::ordered_json read_answer_value(std::string_view text);

// The error of a refused write: `ExecutionUnsupported` for the code "EXECUTION_UNSUPPORTED" (with
// its "minAgentVersion" when it is text), `ApiError` with the status and code otherwise.
Error refusal(std::uint16_t status, const nlohmann::ordered_json& answer);

}  // namespace ombrivale::api
