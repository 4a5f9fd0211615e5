#pragma once

#include <optional>
#include <string>

#include "error/error.h"
#include "error/login_required.h"

// Results turned into what an assertion compares, so that a wrong outcome shows in its message.
namespace ombrivale::testing {

// The failure's whole text; a success reads "<no failure>".
template <class T>
std::string failure_of(const Result<T>& result) {
    return result ? "<no failure>" : result.error().what();
}

// Which login the failure asks for; nothing for a success or for any other failure.
template <class T>
std::optional<LoginRequired::Case> login_required(const Result<T>& result) {
    if (result) return std::nullopt;
    const auto* kind = result.error().template find<LoginRequired>();
    return kind ? std::optional(kind->which()) : std::nullopt;
}

template <class T>
bool is_expired_login(const Result<T>& result) {
    return login_required(result) == LoginRequired::Case::Expired;
}

}  // namespace ombrivale::testing
