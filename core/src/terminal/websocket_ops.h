#pragma once

#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket/stream.hpp>

#include <memory>
#include <span>
#include <string>

#include "terminal/gateway_stream.h"

// The WebSocket operations the channel uses, each built in a translation unit of its own: Beast's
// operations are large templates, and together in one unit they took minutes and gigabytes to
// compile.
namespace ombrivale::terminal {

// Without permessage-deflate, which the channel never offers: its code would only cost build time.
using GatewaySocket = boost::beast::websocket::stream<GatewayStream, false>;

// What an asynchronous operation left for the loop that waits on it.
struct Completion {
    bool done = false;
    boost::system::error_code error;
};

// The one handler type of every operation, so each is built once.
struct Complete {
    std::shared_ptr<Completion> completion;
    void operator()(boost::system::error_code error, std::size_t = 0) const {
        completion->done = true;
        completion->error = error;
    }
};

// The opening handshake, with our `Origin` header and no other of our own; it waits for the
// gateway up to the stream's wait limit.
boost::system::error_code shake_hands(GatewaySocket& socket, const std::string& host, const std::string& target,
                                      const std::string& origin);
// One binary message.
void start_write(GatewaySocket& socket, std::span<const unsigned char> message, Complete complete);
// The next message, appended to `buffer`.
void start_read(GatewaySocket& socket, boost::beast::flat_buffer& buffer, Complete complete);
// A close without code or reason.
void start_close(GatewaySocket& socket, Complete complete);

}  // namespace ombrivale::terminal
