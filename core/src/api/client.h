#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "api/access.h"
#include "api/credential/records.h"
#include "api/icon.h"
#include "api/records.h"
#include "config/config.h"
#include "error/error.h"
#include "net/http.h"
#include "secret/secret.h"

namespace ombrivale::api {

// Every answer body that is read, JSON or icon, is read whole up to this size.
inline constexpr std::size_t max_answer_bytes = 10 * 1024 * 1024;

// How long one call of the client may take, unless its owner gives another limit.
inline constexpr std::chrono::seconds default_time_limit{30};

// The blocking client of the service's JSON API. It holds its own configuration, access token, time
// limit and stop token, so it may outlive whatever it was made from and be handed to a worker. Each
// call builds its own agent: any number of calls may run at once on different threads. A stop
// request ends the transfer under way and every later one with `net::Cancelled`.
class Client {
public:
    Client(Config config, std::string token, std::stop_token stop = {},
           std::chrono::milliseconds time_limit = default_time_limit)
        : config_(std::move(config)), token_(std::move(token)), stop_(std::move(stop)), time_limit_(time_limit) {}

    const Config& config() const { return config_; }
    const std::string& token() const { return token_; }

    // The same client, whose requests reuse the connections of every other client given these.
    Client sharing(std::shared_ptr<net::Connections> connections) const {
        Client shared = *this;
        shared.connections_ = std::move(connections);
        return shared;
    }

    // Who is signed in, and the workspaces that are ready for use, in the service's order.
    Result<Context> context() const;
    // The accesses of one workspace, in the service's order.
    Result<std::vector<Access>> catalog(std::string_view workspace) const;
    // Absent when the service has no icon to give (403 or 404).
    Result<std::optional<Icon>> icon(std::string_view workspace, std::string_view access_id) const;
    Result<void> favorite(std::string_view workspace, std::string_view access_id) const;
    Result<void> unfavorite(std::string_view workspace, std::string_view access_id) const;

    // A write with a JSON body and a JSON answer (null when there is none, or it cannot be read).
    // "PUT" selects PUT; any other method text selects POST. Lives with `api::connection`.
    Result<nlohmann::ordered_json> send(std::string_view method, std::string_view path,
                                        const nlohmann::ordered_json& body) const;

    // The workspace's stored credentials in the service's order; absent when the service keeps none
    // for it. This and the four calls below live with `api::credential`.
    Result<std::optional<std::vector<credential::StoredCredential>>> list_credentials(std::string_view workspace) const;
    Result<void> remove_credential(std::string_view workspace, std::string_view credential_id) const;
    // A key pair made by the service for `username`; the answer carries its public key.
    Result<credential::SavedCredential> generate_credential(std::string_view workspace,
                                                            std::string_view username) const;
    Result<credential::SavedCredential> import_credential_key(std::string_view workspace, std::string_view username,
                                                              const SecretString& private_key,
                                                              const SecretString& passphrase) const;
    // Stores or replaces the password of `username` and `domain`: the service matches them, no id is sent.
    Result<credential::SavedCredential> change_credential_password(std::string_view workspace,
                                                                   std::string_view username, std::string_view domain,
                                                                   const SecretString& password) const;
    // Binds a stored credential to an access. Lives with `api::connection`.
    Result<void> set_connection_credential(std::string_view workspace, std::string_view connection_id,
                                           std::string_view credential_id) const;

private:
    Config config_;
    std::string token_;
    std::stop_token stop_;
    std::chrono::milliseconds time_limit_;
    std::shared_ptr<net::Connections> connections_;

    // Reads a 2xx answer body as a record; 403/404 are `Denied`.
    template <class Record>
    Result<Record> get(std::string_view path, Result<Record> (*read_body)(std::string_view)) const {
        const std::string body = OMB_TRY(fetch(path));
        Result<Record> record = read_body(body);
        if (!record) return fail("json: " + record.error().what());
        return record;
    }
    // The GET half of `get`: the answer body of a 2xx status, or the error for any other.
    Result<std::string> fetch(std::string_view path) const;
    // The request of `list_credentials`: a 503 that says so is `NotConfigured`.
    Result<std::vector<credential::StoredCredential>> get_credentials(std::string_view workspace) const;

    // Maps the status of a write whose answer body is not read.
    static Result<void> check_write(std::uint16_t status, std::string_view path);
    Result<void> write_unread(const net::Request& request, std::string_view path) const;

    // The request URL and the one header of our own; no agent yet.
    net::Request make_request(std::string method, std::string_view path) const;
    // A fresh agent with the client's time limit, stop token and shared connections; a failure
    // before a status arrives is returned unchanged.
    Result<net::Response> deliver(const net::Request& request, std::size_t body_limit) const;
};

}  // namespace ombrivale::api
