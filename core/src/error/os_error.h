#pragma once

#include <string>
#include <system_error>

#include "error/error.h"

namespace ombrivale {

// The operating system's refusal: its own text, and the errno value for the few callers that
// branch on it (a reader that went away, say).
class OsError final : public ErrorKind {
public:
    explicit OsError(int code) : code_(code) {}
    int code() const { return code_; }
    std::string message() const override { return std::error_code(code_, std::generic_category()).message(); }
    std::string debug() const override { return "OsError(" + std::to_string(code_) + ")"; }

private:
    int code_;
};

// An errno value as an error holding the operating system's own text and no context: the caller
// adds what it was doing.
inline std::unexpected<Error> os_error(int code) { return fail(OsError(code)); }
// The same, under what the caller was doing.
inline std::unexpected<Error> os_error(int code, std::string context) {
    return fail(Error::of(OsError(code)).context(std::move(context)));
}

}  // namespace ombrivale
