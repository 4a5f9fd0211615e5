#include "terminal/websocket.h"

#include <boost/asio/error.hpp>
#include <boost/asio/io_context.hpp>

#include <utility>

#include "net/byte_stream.h"
#include "terminal/websocket_ops.h"
#include "text/visible.h"

namespace ombrivale::terminal {

namespace {

namespace asio = boost::asio;
namespace websocket = boost::beast::websocket;
using boost::system::error_code;

// Beast masks what a client sends in slices of its write buffer, one write each: a slice that
// holds a whole frame sends it in one.
constexpr std::size_t write_buffer_size = 64 * 1024;

std::unexpected<Error> timed_out(std::chrono::milliseconds limit) {
    return fail("tempo esgotado (" + std::to_string(std::chrono::duration_cast<std::chrono::seconds>(limit).count()) +
                " s)");
}

std::string close_frame_text(const websocket::close_reason& reason) {
    if (reason.code == websocket::close_code::none) return "None";
    const std::string text(reason.reason.data(), reason.reason.size());
    return "código " + std::to_string(reason.code) + ", motivo \"" + text::visible(text) + "\"";
}

}  // namespace

struct WebSocket::Impl {
    // Declared first so that it outlives the stream whose pending operations it holds.
    asio::io_context io{1};
    GatewaySocket socket;
    boost::beast::flat_buffer buffer;
    std::shared_ptr<Completion> read;  // the outstanding read, or the finished one not yet reported
    bool closed = false;
    bool cut_off = false;  // a step gave up and closed the connection under the WebSocket layer

    explicit Impl(net::ByteStream bytes) : socket(io.get_executor(), std::move(bytes)) {
        // Each of our messages is one frame of the channel; splitting it would only cost time.
        socket.auto_fragment(false);
        socket.binary(true);
        socket.write_buffer_bytes(write_buffer_size);
    }

    GatewayStream& gateway() { return socket.next_layer(); }

    // The words of a failure: the connection's own when it was the connection that failed.
    std::string describe(const error_code& error) {
        if (error.category() == transport_category()) return gateway().failure();
        return error.message();
    }

    // Runs handlers until `done` or the deadline; true when done. Past the deadline, what is ready
    // still runs, so that a deadline of now takes what has already arrived.
    template <class Done>
    bool run_until(Done done, Clock::time_point deadline) {
        while (!done()) {
            if (io.stopped()) io.restart();
            if (io.poll() > 0) continue;
            if (!gateway().wait(deadline)) return false;
        }
        return true;
    }

    // Ends the connection under a step that is still waiting: nothing more is sent or read.
    void cut() {
        gateway().cut();
        cut_off = true;
    }

    // Waits for one operation that `start` began with the handler it was given, asking `give_up`
    // (when given) every `give_up_period` meanwhile. At the deadline, or on giving up, the
    // connection is cut, which ends the operation.
    template <class Start>
    Result<void> step(Start start, Clock::time_point deadline, std::chrono::milliseconds limit,
                      const GiveUp& give_up = {}) {
        auto completion = std::make_shared<Completion>();
        start(Complete{completion});
        for (;;) {
            const auto next_look = give_up ? std::min(deadline, Clock::now() + give_up_period) : deadline;
            if (run_until([&] { return completion->done; }, next_look)) break;
            if (Clock::now() >= deadline) {
                cut();
                return timed_out(limit);
            }
            if (give_up && give_up()) {
                cut();
                return fail("envio interrompido");
            }
        }
        if (completion->error) return fail(describe(completion->error));
        return {};
    }

    Result<void> websocket_handshake(const GatewayAddress& address, std::string_view origin,
                                     std::chrono::milliseconds limit) {
        gateway().limit_waits_to(Clock::now() + limit);
        const error_code error = shake_hands(socket, address.host_header, address.target, std::string(origin));
        gateway().limit_waits_to(Clock::time_point::max());
        if (error == asio::error::timed_out) return timed_out(limit);
        if (error) return fail(describe(error));
        return {};
    }

    // After a cut nothing runs the event loop again: a write given up keeps its buffer only
    // until the call that started it returns.
    std::unexpected<Error> already_cut() const { return fail("conexão já cortada"); }

    Result<void> send(std::span<const unsigned char> bytes, std::chrono::milliseconds limit, const GiveUp& give_up) {
        if (cut_off) return already_cut();
        // The gateway has said its last word: what we send now would reach nobody.
        if (closed) return fail(GatewayClosed());
        return step([&](Complete complete) { start_write(socket, bytes, std::move(complete)); }, Clock::now() + limit,
                    limit, give_up);
    }

    Result<std::optional<Message>> receive(Clock::time_point deadline) {
        if (cut_off) return already_cut();
        if (closed) return closed_message();
        if (!read) {
            buffer.clear();
            read = std::make_shared<Completion>();
            start_read(socket, buffer, Complete{read});
        }
        if (!run_until([&] { return read->done; }, deadline)) return std::optional<Message>();
        const Completion finished = *std::exchange(read, nullptr);
        if (finished.error == websocket::error::closed) {
            closed = true;
            return closed_message();
        }
        if (finished.error) return fail(describe(finished.error));
        const auto data = buffer.cdata();
        return Message{socket.got_text() ? Message::Kind::Text : Message::Kind::Binary,
                       {static_cast<const unsigned char*>(data.data()), data.size()},
                       {}};
    }

    std::optional<Message> closed_message() {
        return Message{Message::Kind::Closed, {}, close_frame_text(socket.reason())};
    }

    void close(std::chrono::milliseconds quiet) {
        if (closed || cut_off) return;
        start_close(socket, Complete{std::make_shared<Completion>()});
        constexpr int most_messages = 10;
        for (int i = 0; i < most_messages; ++i) {
            const auto message = receive(Clock::now() + quiet);
            if (!message || !*message || (*message)->kind == Message::Kind::Closed) return;
        }
    }
};

WebSocket::WebSocket(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
WebSocket::WebSocket(WebSocket&&) noexcept = default;
WebSocket& WebSocket::operator=(WebSocket&&) noexcept = default;
WebSocket::~WebSocket() = default;

Result<WebSocket> WebSocket::connect(const GatewayAddress& address, std::string_view origin,
                                     std::chrono::milliseconds step_limit) {
    // A proxy would see the token and HELLO of a plain connection, and would take the gateway's
    // loopback address for its own machine.
    auto bytes = net::ByteStream::connect(address.connection_url(), step_limit,
                                          address.loopback ? net::Route::Direct : net::Route::LikeRequests);
    if (!bytes) {
        const bool tls_refused = bytes.error().is<net::TlsRefused>();
        return fail(std::move(bytes).error().context(tls_refused ? "TLS" : "conectar no gateway"));
    }
    auto impl = std::make_unique<Impl>(std::move(*bytes));
    OMB_TRY_CTX(impl->websocket_handshake(address, origin, step_limit), "handshake com o gateway");
    return WebSocket(std::move(impl));
}

Result<void> WebSocket::send(std::span<const unsigned char> bytes, std::chrono::milliseconds limit,
                             const GiveUp& give_up) {
    return impl_->send(bytes, limit, give_up);
}

Result<std::optional<Message>> WebSocket::receive(Clock::time_point deadline) { return impl_->receive(deadline); }

void WebSocket::close(std::chrono::milliseconds quiet) { impl_->close(quiet); }

}  // namespace ombrivale::terminal
