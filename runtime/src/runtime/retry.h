#pragma once

#include <expected>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "api/client.h"
#include "config/config.h"
#include "error/error.h"
#include "error/login_required.h"
#include "runtime/resume_gate.h"
#include "state/action.h"

namespace ombrivale::runtime {

// The engine's answer of a result: the value, or the error's outermost message alone.
template <class T>
state::Answer<T> answer_of(Result<T> result) {
    if (!result) return std::unexpected(result.error().outermost());
    if constexpr (std::is_void_v<T>) {
        return {};
    } else {
        return std::move(*result);
    }
}

// What an API call came to, with at most one session resume and one repeated call.
template <class T>
struct Retried {
    // The value of the attempt that succeeded, or the text of the last error met.
    state::Answer<T> result;
    // The access token the call ended up using when it is not the one it was given: the one a
    // resume obtained (also when the repeated call then failed), or the one an earlier resume had
    // already put in its place.
    std::optional<std::string> token;
    // The resume itself failed with LoginRequired: the user has to sign in again.
    bool login_required = false;
};

// Runs `operation` with a client of `config` and the freshest form of `token`. When the service
// refuses the token (LoginRequired, under any context), the session is resumed once through
// `resumes` and the operation repeated once; no other failure is repeated, and nothing waits
// between the steps. Blocks the calling worker; logs nothing of its own.
template <class Operation>
auto call_with_retry(const Config& config, std::string token, ResumeGate& resumes, const Operation& operation)
    -> Retried<typename std::invoke_result_t<const Operation&, const api::Client&>::value_type> {
    using T = typename std::invoke_result_t<const Operation&, const api::Client&>::value_type;
    std::string used = resumes.current(token);
    auto tried = [&](std::string_view bearer) { return operation(api::Client(config, std::string(bearer))); };
    const auto changed = [&]() -> std::optional<std::string> {
        return used == token ? std::nullopt : std::optional(used);
    };

    Result<T> first = tried(used);
    if (first || !first.error().template is<LoginRequired>()) return {answer_of(std::move(first)), changed()};

    Result<std::string> resumed = resumes.resume(config, used);
    if (!resumed) {
        const bool login_required = resumed.error().template is<LoginRequired>();
        return {std::unexpected(resumed.error().outermost()), std::nullopt, login_required};
    }
    used = std::move(*resumed);
    return {answer_of(tried(used)), used};
}

}  // namespace ombrivale::runtime
