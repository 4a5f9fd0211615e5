#include "terminal/websocket_ops.h"

namespace ombrivale::terminal {

void start_write(GatewaySocket& socket, std::span<const unsigned char> message, Complete complete) {
    socket.async_write(boost::asio::buffer(message.data(), message.size()), std::move(complete));
}

}  // namespace ombrivale::terminal
