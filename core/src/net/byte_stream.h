#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "error/error.h"

namespace ombrivale::net {

// The server's TLS was refused (its certificate, its name, the handshake), as opposed to the
// server not being reached at all.
class TlsRefused final : public ErrorKind {
public:
    explicit TlsRefused(std::string reason) : reason_(std::move(reason)) {}
    std::string message() const override { return reason_; }
    std::string debug() const override { return "TlsRefused"; }

private:
    std::string reason_;
};

// How a stream reaches its server.
enum class Route {
    // Through the proxy an HTTP request to the same address would take (https_proxy, http_proxy or
    // all_proxy, unless no_proxy names the host; a CONNECT tunnel through it).
    LikeRequests,
    // Never through a proxy: for a server on this machine, whose loopback address would name the
    // proxy's own machine instead.
    Direct,
};

// A byte stream to a server, connected the way an HTTP request to the same address would be: the
// same libcurl, so the same TLS judgement for https and the same failure texts, and the same proxy
// unless the caller routes it directly. The caller then speaks its own protocol on it. Reads and
// writes never wait: a caller that has to waits for the descriptor itself.
class ByteStream {
public:
    // `url` names the server: "https://host:port/" for TLS, "http://host:port/" for plain bytes.
    // `limit` bounds everything up to the first byte of the caller's own: name resolution, the
    // proxy's tunnel and the TLS handshake. A TLS refusal comes as `TlsRefused`.
    static Result<ByteStream> connect(const std::string& url, std::chrono::milliseconds limit, Route route);

    ByteStream(ByteStream&&) noexcept;
    ByteStream& operator=(ByteStream&&) noexcept;
    ~ByteStream();

    // The bytes read into `into`: 0 once the server has ended the stream, nothing when none have
    // come yet.
    Result<std::optional<std::size_t>> read(std::span<unsigned char> into);
    // The bytes taken from `bytes`; nothing when the connection takes none now.
    Result<std::optional<std::size_t>> write(std::span<const unsigned char> bytes);

    // What to wait on for readiness; the stream keeps it.
    int descriptor() const;
    // Ends the connection in both directions at once: reads and writes under way or to come fail.
    void shut_down();

private:
    struct Handle;
    explicit ByteStream(std::unique_ptr<Handle> handle);

    std::unique_ptr<Handle> handle_;
};

}  // namespace ombrivale::net
