#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "error/error.h"
#include "secret/secret.h"

// What every request about one connection shares: the checked path, how the device logs on, and the
// ways the service refuses a write. `Client::send`, declared with the client, lives here too.
namespace ombrivale::api {
struct SecretBody;
}  // namespace ombrivale::api

namespace ombrivale::api::connection {

// The service refused a write; `code` is the error body's "code" as received, or "sem código".
class ApiError final : public ErrorKind {
public:
    ApiError(std::uint16_t status, std::string code) : status_(status), code_(std::move(code)) {}

    std::uint16_t status() const { return status_; }
    const std::string& code() const { return code_; }

    std::string message() const override;
    std::string debug() const override;

private:
    std::uint16_t status_;
    std::string code_;
};

// The device's agent is too old to run a command. Shown by its text, never branched on.
class ExecutionUnsupported final : public ErrorKind {
public:
    explicit ExecutionUnsupported(std::optional<std::string> min_agent_version)
        : min_agent_version_(std::move(min_agent_version)) {}

    const std::optional<std::string>& min_agent_version() const { return min_agent_version_; }

    std::string message() const override;
    std::string debug() const override;

private:
    std::optional<std::string> min_agent_version_;
};

// Checks a text that is about to become one segment of a URL path: only ASCII letters, digits, "-"
// and "_", at least one. Nothing is escaped, so anything else is refused rather than let through.
Result<std::string> segment(std::string_view label, std::string_view value);

// The check of `segment` alone, for callers that need no copy and no message.
bool is_segment(std::string_view value);

// "/api/v1/workspaces/{workspace}/connections/{connection}{suffix}", both identifiers checked.
Result<std::string> connection_path(std::string_view workspace, std::string_view connection, std::string_view suffix);

// How a session or a terminal authenticates on the device. A typed password lives in a wiping
// buffer from the prompt to the request, so dropping the logon is all its holder has to do.
struct Logon {
    struct Stored {
        std::string credential_id;
    };
    struct Typed {
        std::string username;
        std::string domain;
        SecretString password;
        bool store = false;  // keep the typed credential as a stored one
    };

    std::variant<Stored, Typed> value;

    // The form the service reads; the keys alone tell the variants apart. Whoever writes it
    // includes api/secret_body.h.
    SecretBody json() const;
};

}  // namespace ombrivale::api::connection
