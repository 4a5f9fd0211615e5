#include "terminal/websocket_ops.h"

namespace ombrivale::terminal {

boost::system::error_code shake_hands(GatewaySocket& socket, const std::string& host, const std::string& target,
                                      const std::string& origin) {
    namespace websocket = boost::beast::websocket;
    socket.set_option(websocket::stream_base::decorator(
        [origin](websocket::request_type& request) { request.set(boost::beast::http::field::origin, origin); }));
    boost::system::error_code error;
    socket.handshake(host, target, error);
    return error;
}

}  // namespace ombrivale::terminal
