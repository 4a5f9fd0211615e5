#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <variant>

#include "error/error.h"
#include "runtime/channel.h"
#include "state/action.h"
#include "state/cases.h"

namespace ombrivale::runtime {

// What resuming the stored login came to.
struct ResumeOutcome {
    struct Resumed {
        std::string access_token;
        bool operator==(const Resumed&) const = default;
    };
    // The resume failed with LoginRequired: the user has to sign in again.
    struct NeedsLogin {
        bool operator==(const NeedsLogin&) const = default;
    };
    struct Failed {
        std::string message;
        bool library_missing = false;
        bool operator==(const Failed&) const = default;
    };

    using Value = std::variant<Resumed, NeedsLogin, Failed>;
    Value value;

    template <state::case_of<Value> C>
    ResumeOutcome(C outcome) : value(std::move(outcome)) {}

    bool operator==(const ResumeOutcome&) const = default;
};

// A resumed access token, or why there is none: a LoginRequired (under any context) asks the user to
// sign in; a library that could not be opened keeps the whole chain, which names it; any other
// failure keeps its outermost message.
ResumeOutcome classify_resume(const Result<std::string>& resumed);

// One message of the runtime's channel. Results of work done for a session carry the session
// (State::session_seq) of the effect they answer: a token that belongs to an earlier session is
// never kept.
struct Msg {
    // An action to apply as it is: from the user interface, or a worker's result.
    struct Action {
        state::Action action;
    };
    // The result of an API call; `token` only when the call resumed the session to get a new one.
    struct ApiResult {
        std::optional<std::string> token;
        state::Action action;
        std::uint64_t session = 0;
    };
    struct ResumeResult {
        ResumeOutcome outcome;
        std::uint64_t session = 0;
    };
    // The end of a browser login: the new access token, or the error's text.
    struct LoginResult {
        std::expected<std::string, std::string> result;
        std::uint64_t session = 0;
        // The error is a library that could not be opened.
        bool library_missing = false;
    };
    // The stored login has been ended; the text tells why ending it failed.
    struct LogoutFinished {
        std::optional<std::string> error;
    };
    // Time for the periodic update check.
    struct Tick {};
    struct Shutdown {};

    using Value = std::variant<Action, ApiResult, ResumeResult, LoginResult, LogoutFinished, Tick, Shutdown>;
    Value value;

    template <state::case_of<Value> C>
    Msg(C message) : value(std::move(message)) {}
};

using Sender = Channel<Msg>::Sender;
using Receiver = Channel<Msg>::Receiver;

}  // namespace ombrivale::runtime
