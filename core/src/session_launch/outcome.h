#pragma once

#include <optional>
#include <string>
#include <variant>

#include "api/access.h"
#include "session_launch/reply.h"

namespace ombrivale::session_launch {

// What one reply of the session program means.
struct SessionOutcome {
    // The session window opened.
    struct Opened {
        // The credential the session program used, when it reports one.
        std::optional<api::CredentialRef> credential;
        bool operator==(const Opened&) const = default;
    };
    // The remote computer refused the credential.
    struct CredentialRejected {
        bool operator==(const CredentialRejected&) const = default;
    };
    // The stored credential named in the request does not exist.
    struct CredentialNotFound {
        bool operator==(const CredentialNotFound&) const = default;
    };
    // A credential has to be typed.
    struct CredentialRequired {
        bool operator==(const CredentialRequired&) const = default;
    };
    // Anything else, with a text for the user.
    struct Failed {
        std::string message;
        bool operator==(const Failed&) const = default;
    };

    std::variant<Opened, CredentialRejected, CredentialNotFound, CredentialRequired, Failed> value;

    bool operator==(const SessionOutcome&) const = default;
};

// By the exact status word. A failure without a message of its own points the user to the log.
SessionOutcome classify(Reply reply);

}  // namespace ombrivale::session_launch
