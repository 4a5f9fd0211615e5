#include "terminal/websocket_ops.h"

namespace ombrivale::terminal {

void start_close(GatewaySocket& socket, Complete complete) {
    socket.async_close(boost::beast::websocket::close_code::none, std::move(complete));
}

}  // namespace ombrivale::terminal
