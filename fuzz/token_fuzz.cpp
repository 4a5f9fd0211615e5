// Arbitrary bytes through the readers of the identity provider's token answers and OAuth error
// answers. Besides the reader invariants, an accepted answer written back reads back the same.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "identity/token_answer.h"
#include "invariants.h"

namespace identity = ombrivale::identity;
using nlohmann::ordered_json;
using ombrivale::Result;

namespace {

template <class T>
ordered_json optional_json(const std::optional<T>& value) {
    return value ? ordered_json(*value) : ordered_json(nullptr);
}

// A token answer by value: the refresh token's wiping buffer has no comparison of its own.
struct TokenFields {
    std::string access_token;
    std::optional<std::string> refresh_token;
    std::optional<std::string> session_state;

    bool operator==(const TokenFields&) const = default;
};

Result<TokenFields> read_token_fields(std::string_view body) {
    const identity::Tokens tokens = OMB_TRY(identity::read_tokens(body));
    return TokenFields{tokens.access_token,
                       tokens.refresh_token ? std::optional<std::string>(tokens.refresh_token->view()) : std::nullopt,
                       tokens.session_state};
}

std::string tokens_json(const TokenFields& tokens) {
    return ordered_json{{"access_token", tokens.access_token},
                        {"refresh_token", optional_json(tokens.refresh_token)},
                        {"session_state", optional_json(tokens.session_state)}}
        .dump();
}

std::string oauth_error_json(const identity::OAuthError& error) {
    return ordered_json{{"error", error.error}, {"error_description", error.error_description}}.dump();
}

}  // namespace

namespace ombrivale::identity {

bool operator==(const OAuthError& a, const OAuthError& b) {
    return a.error == b.error && a.error_description == b.error_description;
}

}  // namespace ombrivale::identity

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    ombrivale::fuzz::check_round_trip(input, read_token_fields, tokens_json);
    ombrivale::fuzz::check_round_trip(input, identity::read_oauth_error, oauth_error_json);
    return 0;
}
