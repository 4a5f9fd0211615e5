#include "terminal/websocket.h"

#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <boost/asio/compose.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/core/buffered_read_stream.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <utility>
#include <variant>

namespace ombrivale::terminal {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

// The WebSocket layer reads a frame header and then its payload, each with a read of its own on the
// layer below. Served from this buffer, most of those reads cost a copy instead of a system call:
// one read of the socket brings in several 32 KiB frames when the agent is sending fast.
template <class Next>
class ReadAhead : public beast::buffered_read_stream<Next, beast::flat_buffer> {
    using Base = beast::buffered_read_stream<Next, beast::flat_buffer>;

public:
    static constexpr std::size_t read_size = 256 * 1024;

    template <class... Args>
    explicit ReadAhead(Args&&... args) : Base(std::forward<Args>(args)...) {
        this->buffer().reserve(read_size);
        this->capacity(read_size);
    }

    // Bytes already here are handed over on the spot: queueing the handler would cost a turn of
    // the event loop, and with it a look at the socket, for every header and every payload. Each
    // such handler may read again from inside this call, so the nesting is bounded: a message cut
    // into thousands of tiny frames must not exhaust the stack.
    template <class Buffers, class Handler>
    void async_read_some(const Buffers& buffers, Handler&& handler) {
        if (this->buffer().size() == 0) return Base::async_read_some(buffers, std::forward<Handler>(handler));
        const std::size_t copied = asio::buffer_copy(buffers, this->buffer().data());
        this->buffer().consume(copied);
        auto completion = beast::bind_front_handler(std::forward<Handler>(handler), beast::error_code{}, copied);
        if (nested_ >= most_nested) return asio::post(this->get_executor(), std::move(completion));
        ++nested_;
        asio::dispatch(this->get_executor(), std::move(completion));
        --nested_;
    }

private:
    static constexpr int most_nested = 16;
    int nested_ = 0;
};

// Closing the connection is the business of the layer below.
template <class Next>
void teardown(beast::role_type role, ReadAhead<Next>& stream, beast::error_code& error) {
    using websocket::teardown;
    teardown(role, stream.next_layer(), error);
}

template <class Next, class Handler>
void async_teardown(beast::role_type role, ReadAhead<Next>& stream, Handler&& handler) {
    using websocket::async_teardown;
    async_teardown(role, stream.next_layer(), std::forward<Handler>(handler));
}

// Boost 1.81's own asynchronous teardown of an ssl_stream does not compile with clang (its friend
// declaration and its definition disagree on a default argument), so TLS is closed here as that
// teardown closes it: close_notify first, then the connection below, reporting the first error.
template <class Next, class Handler>
void async_teardown(beast::role_type role, ReadAhead<beast::ssl_stream<Next>>& stream, Handler&& handler) {
    auto& tls = stream.next_layer();
    asio::async_compose<Handler, void(beast::error_code)>(
        [&tls, role, step = 0, first = beast::error_code{}](auto& self, beast::error_code error = {}) mutable {
            switch (step++) {
                case 0: return tls.async_shutdown(std::move(self));
                case 1: {
                    first = error;
                    using websocket::async_teardown;
                    return async_teardown(role, tls.next_layer(), std::move(self));
                }
                default: self.complete(first ? first : error);
            }
        },
        handler, tls);
}

using PlainStream = websocket::stream<ReadAhead<beast::tcp_stream>>;
using TlsStream = websocket::stream<ReadAhead<beast::ssl_stream<beast::tcp_stream>>>;
using Stream = std::variant<PlainStream, TlsStream>;

// What an asynchronous step left for the loop that waits on it.
struct Completion {
    bool done = false;
    beast::error_code error;
};

std::unexpected<Error> timed_out(std::chrono::milliseconds limit) {
    return fail("tempo esgotado (" + std::to_string(std::chrono::duration_cast<std::chrono::seconds>(limit).count()) +
                " s)");
}

std::string close_frame_text(const websocket::close_reason& reason) {
    if (reason.code == websocket::close_code::none) return "None";
    const std::string text(reason.reason.data(), reason.reason.size());
    return "código " + std::to_string(reason.code) + ", motivo \"" + text + "\"";
}

}  // namespace

struct WebSocket::Impl {
    // Declared first so that it outlives the streams whose pending operations it holds.
    asio::io_context io{1};
    asio::ssl::context tls{asio::ssl::context::tls_client};
    Stream stream;
    beast::flat_buffer buffer;
    std::shared_ptr<Completion> read;  // the outstanding read, or the finished one not yet reported
    bool closed = false;
    bool cut_off = false;  // a step gave up and closed the socket under the WebSocket layer

    explicit Impl(bool use_tls) : stream(make_stream(use_tls)) {}

    Stream make_stream(bool use_tls) {
        if (use_tls) return Stream(std::in_place_index<1>, io, tls);
        return Stream(std::in_place_index<0>, io);
    }

    beast::tcp_stream& tcp() {
        return std::visit([](auto& ws) -> beast::tcp_stream& { return beast::get_lowest_layer(ws); }, stream);
    }

    // Runs handlers until `done` or the deadline; true when done. Past the deadline, what is ready
    // still runs, so that a deadline of now takes what has already arrived.
    template <class Done>
    bool run_until(Done done, Clock::time_point deadline) {
        while (!done()) {
            if (io.stopped()) io.restart();
            const bool due = Clock::now() >= deadline;
            if ((due ? io.poll_one() : io.run_one_until(deadline)) == 0 && due) return false;
        }
        return true;
    }

    // Ends the connection under a step that is still waiting: its handler then runs with an error,
    // and nothing more is sent or read.
    void cut() {
        tcp().close();
        cut_off = true;
    }

    // Waits for one step that `start` began with the handler it was given, asking `give_up` (when
    // given) every `give_up_period` meanwhile. At the deadline, or on giving up, the connection is
    // cut, which ends the step.
    template <class Start>
    Result<void> step(Start start, Clock::time_point deadline, std::chrono::milliseconds limit,
                      const GiveUp& give_up = {}) {
        auto completion = std::make_shared<Completion>();
        start([completion](beast::error_code error, auto&&...) {
            completion->done = true;
            completion->error = error;
        });
        for (;;) {
            const auto next_look = give_up ? std::min(deadline, Clock::now() + give_up_period) : deadline;
            if (run_until([&] { return completion->done; }, next_look)) break;
            if (Clock::now() >= deadline) {
                cut();
                return timed_out(limit);
            }
            if (give_up()) {
                cut();
                return fail("envio interrompido");
            }
        }
        if (completion->error) return fail(completion->error.message());
        return {};
    }

    Result<void> connect_tcp(const GatewayAddress& address, std::chrono::milliseconds limit) {
        const auto deadline = Clock::now() + limit;
        tcp::resolver resolver(io);
        auto endpoints = std::make_shared<tcp::resolver::results_type>();
        auto resolved = std::make_shared<Completion>();
        resolver.async_resolve(address.host, std::to_string(address.port),
                               [resolved, endpoints](beast::error_code error, tcp::resolver::results_type results) {
                                   resolved->done = true;
                                   resolved->error = error;
                                   *endpoints = std::move(results);
                               });
        if (!run_until([&] { return resolved->done; }, deadline)) return timed_out(limit);
        if (resolved->error) return fail(resolved->error.message());
        return step([&](auto handler) { tcp().async_connect(*endpoints, std::move(handler)); }, deadline, limit);
    }

    Result<void> tls_handshake(const GatewayAddress& address, std::chrono::milliseconds limit) {
        auto& layer = std::get<TlsStream>(stream).next_layer().next_layer();
        SSL* ssl = layer.native_handle();
        X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
        const bool named = address.host_is_ip ? X509_VERIFY_PARAM_set1_ip_asc(param, address.host.c_str()) == 1
                                              : SSL_set_tlsext_host_name(ssl, address.host.c_str()) == 1 &&
                                                    X509_VERIFY_PARAM_set1_host(param, address.host.c_str(), 0) == 1;
        if (!named) return fail("host inválido para verificação: " + address.host);
        layer.set_verify_mode(asio::ssl::verify_peer);

        const auto deadline = Clock::now() + limit;
        auto shaken = step(
            [&](auto handler) { layer.async_handshake(asio::ssl::stream_base::client, std::move(handler)); }, deadline,
            limit);
        // The handshake's own text only says that verification failed; the verdict says why.
        const long verdict = SSL_get_verify_result(ssl);
        if (!shaken && verdict != X509_V_OK)
            return fail(shaken.error().what() + ": " + X509_verify_cert_error_string(verdict));
        return shaken;
    }

    Result<void> websocket_handshake(const GatewayAddress& address, std::string_view origin,
                                     std::chrono::milliseconds limit) {
        const auto deadline = Clock::now() + limit;
        return std::visit(
            [&](auto& ws) {
                ws.set_option(websocket::stream_base::decorator(
                    [origin = std::string(origin)](websocket::request_type& request) {
                        request.set(beast::http::field::origin, origin);
                    }));
                // Each of our messages is one frame of the channel; splitting it would only cost time.
                ws.auto_fragment(false);
                ws.binary(true);
                return step(
                    [&](auto handler) { ws.async_handshake(address.host_header, address.target, std::move(handler)); },
                    deadline, limit);
            },
            stream);
    }

    // After a cut nothing runs the event loop again: a write given up keeps its buffer only
    // until the call that started it returns.
    std::unexpected<Error> already_cut() const { return fail("conexão já cortada"); }

    Result<void> send(std::span<const unsigned char> bytes, std::chrono::milliseconds limit, const GiveUp& give_up) {
        if (cut_off) return already_cut();
        return step(
            [&](auto handler) {
                std::visit([&](auto& ws) { ws.async_write(asio::buffer(bytes.data(), bytes.size()), std::move(handler)); },
                           stream);
            },
            Clock::now() + limit, limit, give_up);
    }

    void start_read() {
        buffer.clear();
        read = std::make_shared<Completion>();
        std::visit(
            [&](auto& ws) {
                ws.async_read(buffer, [completion = read](beast::error_code error, std::size_t) {
                    completion->done = true;
                    completion->error = error;
                });
            },
            stream);
    }

    Result<std::optional<Message>> receive(Clock::time_point deadline) {
        if (cut_off) return already_cut();
        if (closed) return closed_message();
        if (!read) start_read();
        if (!run_until([&] { return read->done; }, deadline)) return std::optional<Message>();
        const Completion finished = *std::exchange(read, nullptr);
        if (finished.error == websocket::error::closed) {
            closed = true;
            return closed_message();
        }
        if (finished.error) return fail(finished.error.message());
        const bool text = std::visit([](auto& ws) { return ws.got_text(); }, stream);
        const auto data = buffer.cdata();
        return Message{text ? Message::Kind::Text : Message::Kind::Binary,
                       {static_cast<const unsigned char*>(data.data()), data.size()},
                       {}};
    }

    std::optional<Message> closed_message() {
        const websocket::close_reason reason = std::visit([](auto& ws) { return ws.reason(); }, stream);
        return Message{Message::Kind::Closed, {}, close_frame_text(reason)};
    }

    void close(std::chrono::milliseconds quiet) {
        if (closed || cut_off) return;
        std::visit([](auto& ws) { ws.async_close(websocket::close_code::none, [](beast::error_code) {}); }, stream);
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
    auto impl = std::make_unique<Impl>(address.tls);
    if (address.tls) {
        boost::system::error_code error;
        impl->tls.set_default_verify_paths(error);
        if (error) return fail("TLS: " + error.message());
    }
    OMB_TRY_CTX(impl->connect_tcp(address, step_limit), "conectar no gateway");
    if (address.tls) OMB_TRY_CTX(impl->tls_handshake(address, step_limit), "TLS");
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
