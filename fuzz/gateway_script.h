#pragma once

// A gateway that a fuzz target scripts, in place of the socket the HTTP layer would connect:
// gateway_script.cpp defines net::ByteStream over it, so the terminal channel above runs unchanged
// and a run costs no connection. It answers the WebSocket upgrade, then serves what the script
// sent, in reads that stop where the script says, and keeps what the client wrote.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <vector>

namespace ombrivale::fuzz {

using Bytes = std::vector<unsigned char>;

class GatewayScript {
public:
    // The gateway the next connection reaches, until it is dropped.
    GatewayScript();
    ~GatewayScript();
    GatewayScript(const GatewayScript&) = delete;
    GatewayScript& operator=(const GatewayScript&) = delete;

    // Bytes for the client after the upgrade's answer, as they go on the wire.
    void send(std::span<const unsigned char> wire);
    // A read of the socket ends here; with `would_block`, the first read to get here finds nothing
    // yet, as when the rest is still on its way.
    void stop_read_here(bool would_block);
    // From now on writes are taken in parts of sizes that `pattern` seeds; 0 takes them whole.
    void take_writes_in_part(std::uint32_t pattern);

    // Every byte sent was read.
    bool served_everything() const;
    const Bytes& from_client() const { return from_client_; }

    // For the byte stream: what a read got (0 once everything was read), or nothing yet.
    std::optional<std::size_t> read(std::span<unsigned char> into);
    std::optional<std::size_t> write(std::span<const unsigned char> bytes);

private:
    void answer_upgrade();

    Bytes upgrade_answer_;
    std::size_t upgrade_served_ = 0;
    Bytes to_client_;
    std::size_t served_ = 0;
    std::set<std::size_t> read_stops_;
    std::set<std::size_t> waits_;  // stops where a read finds nothing once
    Bytes from_client_;
    std::uint32_t write_pattern_ = 0;
};

// The messages the client sent after the upgrade request, unmasked and reassembled, up to its
// close; a frame cut short at the end is left out.
std::vector<Bytes> client_messages(const Bytes& from_client);

}  // namespace ombrivale::fuzz
