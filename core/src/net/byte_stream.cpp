#include "net/byte_stream.h"

#include <sys/socket.h>

#include <array>

#include "net/curl_easy.h"

namespace ombrivale::net {

namespace {

constexpr std::size_t largest_read = 256 * 1024;

bool is_tls_refusal(CURLcode code) {
    switch (code) {
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS: return true;
        default: return false;
    }
}

}  // namespace

struct ByteStream::Handle {
    EasyHandle easy;
    // libcurl writes the words of a failure here, during the connection and every later read and write.
    std::array<char, CURL_ERROR_SIZE> error_text{};
    int descriptor = -1;

    std::unexpected<Error> failure(CURLcode code) const { return fail(curl_failure(code, error_text.data())); }
};

ByteStream::ByteStream(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
ByteStream::ByteStream(ByteStream&&) noexcept = default;
ByteStream& ByteStream::operator=(ByteStream&&) noexcept = default;
ByteStream::~ByteStream() = default;

Result<ByteStream> ByteStream::connect(const std::string& url, std::chrono::milliseconds limit, Route route) {
    auto handle = std::make_unique<Handle>();
    handle->easy = OMB_TRY(new_easy_handle());
    CURL* easy = handle->easy.get();
    curl().easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Connect, tunnel and shake hands, then hand the connection over without sending a request.
    curl().easy_setopt(easy, CURLOPT_CONNECT_ONLY, 1L);
    // A proxy would otherwise take plain http as requests to forward; the caller's protocol needs
    // the bytes passed through untouched.
    curl().easy_setopt(easy, CURLOPT_HTTPPROXYTUNNEL, 1L);
    if (route == Route::Direct) curl().easy_setopt(easy, CURLOPT_NOPROXY, "*");
    curl().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // libcurl hands out at most its buffer's worth per read: a caller that reads in large blocks
    // should get them whole, not one system call for every 16 KiB.
    curl().easy_setopt(easy, CURLOPT_BUFFERSIZE, static_cast<long>(largest_read));
    curl().easy_setopt(easy, CURLOPT_ERRORBUFFER, handle->error_text.data());
    curl().easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limit.count()));
    set_tls(easy);

    if (const CURLcode code = curl().easy_perform(easy); code != CURLE_OK) {
        if (is_tls_refusal(code)) return fail(TlsRefused(curl_failure(code, handle->error_text.data())));
        return handle->failure(code);
    }
    curl_socket_t descriptor = CURL_SOCKET_BAD;
    if (curl().easy_getinfo(easy, CURLINFO_ACTIVESOCKET, &descriptor) != CURLE_OK || descriptor == CURL_SOCKET_BAD)
        return fail("libcurl não entregou a conexão");
    handle->descriptor = descriptor;
    return ByteStream(std::move(handle));
}

Result<std::optional<std::size_t>> ByteStream::read(std::span<unsigned char> into) {
    handle_->error_text[0] = '\0';
    std::size_t got = 0;
    const CURLcode code = curl().easy_recv(handle_->easy.get(), into.data(), into.size(), &got);
    if (code == CURLE_AGAIN) return std::optional<std::size_t>();
    if (code != CURLE_OK) return handle_->failure(code);
    return got;
}

Result<std::optional<std::size_t>> ByteStream::write(std::span<const unsigned char> bytes) {
    handle_->error_text[0] = '\0';
    std::size_t sent = 0;
    const CURLcode code = curl().easy_send(handle_->easy.get(), bytes.data(), bytes.size(), &sent);
    if (code == CURLE_AGAIN) return std::optional<std::size_t>();
    if (code != CURLE_OK) return handle_->failure(code);
    return sent;
}

int ByteStream::descriptor() const { return handle_->descriptor; }

void ByteStream::shut_down() { ::shutdown(handle_->descriptor, SHUT_RDWR); }

}  // namespace ombrivale::net
