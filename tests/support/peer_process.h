#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace ombrivale::testing {

// A stand-in peer: `node <peers dir>/<script> args...` on a free loopback port. The peer reads its
// stdin only to notice that it was closed, so it dies with the test even when the test crashes;
// destruction ends it with SIGTERM and reaps it. A peer that does not announce its port within a
// minute fails the start with std::runtime_error.
class PeerProcess {
public:
    explicit PeerProcess(std::string script, std::vector<std::string> args = {});
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    std::uint16_t port() const { return port_; }
    std::string base_url() const;  // "http://127.0.0.1:N"

    // Calls an endpoint of the peer (the control endpoints, as a rule) and returns the answer body;
    // a transport failure or a status outside 200-299 throws std::runtime_error.
    std::string call(std::string_view method, std::string_view path, const nlohmann::json& body) const;
    std::string call(std::string_view method, std::string_view path) const;

private:
    std::string call_with(std::string_view method, std::string_view path, const std::string* body) const;

    std::string script_;
    pid_t pid_ = -1;
    int stdin_fd_ = -1;  // our end of the peer's stdin
    std::uint16_t port_ = 0;
};

// One request as the stand-in service recorded it.
struct RecordedRequest {
    std::string method;
    std::string path;
    std::string query;                           // without the "?"; empty when there was none
    std::map<std::string, std::string> headers;  // lower-case names
    std::string body;
    int connection = 0;  // which of the service's connections brought it: 1 for the first, and so on
};

// The stand-in of the service's JSON API (tests/peers/service.js) and its control endpoints.
class StandInService {
public:
    // `args` go to service.js as they are ("--tls-cert", "--tls-key", "--idp" ...).
    explicit StandInService(std::vector<std::string> args = {});

    std::uint16_t port() const { return peer_.port(); }
    std::string base_url() const { return peer_.base_url(); }

    // Back to the default fixture; scripts and recording cleared.
    void reset();
    // Adds one scripted answer: {"method","path","status","headers","body"|"json"|"bodyBase64",
    // "gzip","headDelayMs","bodyDelayMs","truncateAfter","times"}.
    void script(const nlohmann::json& answer);
    // Every request but the control ones, in order.
    std::vector<RecordedRequest> requests() const;
    void set_tokens(const std::vector<std::string>& tokens);
    // Replaces parts of the fixture: {"context":{...}, "catalogs":{"acme":{...}}, "version":{...},
    // "images":{"/downloads/x.squashfs":{"file":"/abs/path","truncateAfter":N}}}.
    void set_fixture(const nlohmann::json& fixture);

private:
    PeerProcess peer_;
};

// The stand-in of a company's HTTP proxy (tests/peers/connect-proxy.js): a tunnel for every CONNECT,
// or with `refuse_status` a refusal of each.
class ConnectProxy {
public:
    explicit ConnectProxy(std::optional<int> refuse_status = std::nullopt);

    std::string base_url() const { return peer_.base_url(); }
    // The target ("host:port") of every CONNECT so far, in order.
    std::vector<std::string> tunnels() const;

private:
    PeerProcess peer_;
};

}  // namespace ombrivale::testing
