#pragma once

#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

#include "secret/secret.h"

namespace ombrivale::api {

// A JSON request body that holds secrets (a typed password, a private key and its passphrase): an
// object of at most `max_members` members. Texts go in from views, each allocated once at its final
// size, and every text in it is wiped when the body is dropped, however the call ends.
struct SecretBody {
    // The members' block is reserved up front: growing it would copy every member (a pair with a
    // const key cannot be moved) and free the old texts unwiped.
    static constexpr std::size_t max_members = 16;

    SecretBody() { value.get_ref<nlohmann::ordered_json::object_t&>().reserve(max_members); }
    SecretBody(SecretBody&&) noexcept = default;
    SecretBody& operator=(SecretBody&&) = delete;
    SecretBody(const SecretBody&) = delete;
    SecretBody& operator=(const SecretBody&) = delete;
    ~SecretBody() { wipe_texts(value); }

    nlohmann::ordered_json value = nlohmann::ordered_json::object();

private:
    static void wipe_texts(nlohmann::ordered_json& json) {
        if (json.is_string()) wipe_storage(json.get_ref<std::string&>());
        if (json.is_structured())
            for (auto& inner : json) wipe_texts(inner);
    }
};

}  // namespace ombrivale::api
