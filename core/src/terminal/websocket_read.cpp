#include "terminal/websocket_ops.h"

namespace ombrivale::terminal {

void start_read(GatewaySocket& socket, boost::beast::flat_buffer& buffer, Complete complete) {
    socket.async_read(buffer, std::move(complete));
}

}  // namespace ombrivale::terminal
