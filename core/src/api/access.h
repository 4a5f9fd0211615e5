#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ombrivale::api {

// What an access opens; written "rdp", "app" and "terminal" in JSON.
enum class ConnectionKind { Desktop, App, Terminal };

std::string_view json_text(ConnectionKind kind);

// The category an access is filed under.
struct CategoryRef {
    // Category sections are keyed by it.
    std::string id;
    // The title of its section.
    std::string name;
    // Orders the categories.
    std::int64_t position = 0;

    bool operator==(const CategoryRef&) const = default;
};

// The stored credential bound to an access.
struct CredentialRef {
    std::string id;
    std::string username;
    // Empty when the credential has none.
    std::string domain;

    bool operator==(const CredentialRef&) const = default;
};

// One access of a workspace's catalog.
struct Access {
    // The connection id in API paths and access links.
    std::string id;
    std::string name;
    ConnectionKind type = ConnectionKind::Desktop;
    // Whether the access can be opened now.
    bool online = false;
    bool favorite = false;
    std::optional<std::string> icon_url;
    // Kept as received.
    std::optional<std::string> platform;
    std::optional<CredentialRef> credential;
    std::optional<CategoryRef> category;

    bool operator==(const Access&) const = default;
};

}  // namespace ombrivale::api
