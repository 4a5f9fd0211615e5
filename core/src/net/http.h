#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "error/error.h"
#include "secret/secret.h"

// The HTTP agents every request of the system goes through. An agent is built per request and
// dropped with it: nothing is pooled or reused between requests, unless the caller hands its agents
// one `Connections` to share.
namespace ombrivale::net {

using Header = std::pair<std::string, std::string>;

struct Request {
    std::string method;  // "GET", "POST", "PUT", "DELETE"
    std::string url;
    std::vector<Header> headers;
    // Sent as is; absent means no body at all. Bodies carry passwords, keys and refresh tokens, and
    // nothing here tells which, so every one is wiped when the request is dropped.
    std::optional<SecretString> body;
    // Token and login answers hold secrets, so by default the answer grows without leaving copies
    // behind. A caller that knows its answer holds none (a listing, an icon, a document) clears
    // this, and the answer grows as any text does, at a fraction of the cost.
    bool secret_answer = true;
};

// An answer whose status arrived. Every status, 3xx and 4xx/5xx included, is an ordinary response:
// callers map statuses themselves.
struct Response {
    std::uint16_t status = 0;
    std::vector<Header> headers;  // as received, in order
    // The body, read whole up to the limit the caller gave; an error when it was longer than the
    // limit or the connection broke while it streamed in. Unless the request said its answer holds
    // no secret, it grew without leaving copies behind, so a caller that adopts it into a secret (a
    // token answer) holds its only copy.
    Result<std::string> body = std::string();

    // The first header of that name, compared without regard to case.
    std::optional<std::string_view> header(std::string_view name) const;
};

// Time limits. All but the connect limit count only the time the process ran: while it was stopped
// (Ctrl-Z, SIGSTOP) the server's answer waits in the socket, and is read once it goes on.
struct AgentLimits {
    std::optional<std::chrono::milliseconds> overall;  // the whole request
    std::optional<std::chrono::milliseconds> connect;  // TCP and TLS
    std::optional<std::chrono::milliseconds> head;     // from the start until the response head is in
    std::optional<std::chrono::milliseconds> body;     // from the head until the body is in
};

// Takes a body as it streams in, for bodies too large to hold in memory.
class BodySink {
public:
    virtual ~BodySink() = default;
    // Returning false ends the transfer; the sink keeps its own reason.
    virtual bool write(std::span<const char> bytes) = 0;
};

// A transfer ended because its owner asked it to stop.
class Cancelled final : public ErrorKind {
public:
    std::string message() const override { return "a transferência foi cancelada"; }
    std::string debug() const override { return "Cancelled"; }
};

// Connections that the requests of several agents keep open between them, for a caller that makes
// many requests to one service in a row from a few threads (a pool). Requests may run on several
// threads at once: each thread keeps its own connections, which no other thread ever uses, while
// resolved names and TLS sessions are shared by all. Closed when the last holder lets go.
class Connections {
public:
    // None when libcurl cannot make one; requests then connect afresh, as without it.
    static std::shared_ptr<Connections> make();
    ~Connections();
    Connections(const Connections&) = delete;
    Connections& operator=(const Connections&) = delete;

private:
    friend class Agent;
    struct Share;
    explicit Connections(std::unique_ptr<Share> share);
    std::unique_ptr<Share> share_;
};

class Agent {
public:
    // A stop request on `stop` ends a transfer under way within moments, and one not begun at
    // once, with `Cancelled`.
    explicit Agent(AgentLimits limits, std::stop_token stop = {}, std::shared_ptr<Connections> connections = nullptr)
        : limits_(limits), stop_(std::move(stop)), connections_(std::move(connections)) {}

    // Sends the request and waits for the answer. A failure before a status arrives (name
    // resolution, connection, TLS, a time limit) is the error; the body is read up to
    // `body_limit` bytes, or not at all when `body_limit` is 0.
    Result<Response> send(const Request& request, std::size_t body_limit) const;
    // The same, with the body handed to `sink` as it arrives instead of kept: the response's body
    // is then empty, or the error that ended the transfer (the sink refusing bytes included).
    Result<Response> send(const Request& request, std::size_t body_limit, BodySink& sink) const;

    const AgentLimits& limits() const { return limits_; }

private:
    Result<Response> send_to(const Request& request, std::size_t body_limit, BodySink* sink) const;

    AgentLimits limits_;
    std::stop_token stop_;
    std::shared_ptr<Connections> connections_;
};

// The agent of every ordinary request: one overall time limit.
Agent agent_with_timeout(std::chrono::milliseconds overall, std::stop_token stop = {},
                         std::shared_ptr<Connections> connections = nullptr);

// The limits the programs give the update download: 10 s to connect, 15 s for the response head,
// 300 s for the body, and none on the whole.
inline constexpr AgentLimits default_download_limits{.overall = std::nullopt,
                                                     .connect = std::chrono::seconds(10),
                                                     .head = std::chrono::seconds(15),
                                                     .body = std::chrono::seconds(300)};

inline bool is_success(std::uint16_t status) { return status >= 200 && status <= 299; }

// "200 OK", "404 Not Found", or "599 <unknown status code>" for a number without a standard phrase.
std::string status_text(std::uint16_t status);

}  // namespace ombrivale::net
