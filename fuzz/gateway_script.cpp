#include "gateway_script.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "encoding/base64.h"
#include "invariants.h"
#include "net/byte_stream.h"

namespace ombrivale::fuzz {

namespace {

GatewayScript* current = nullptr;

constexpr std::string_view end_of_head = "\r\n\r\n";

std::string accept_for(std::string_view key) {
    const std::string text = std::string(key) + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha1(), nullptr);
    return encoding::encode_base64({digest, size});
}

}  // namespace

GatewayScript::GatewayScript() { current = this; }
GatewayScript::~GatewayScript() { current = nullptr; }

void GatewayScript::send(std::span<const unsigned char> wire) {
    to_client_.insert(to_client_.end(), wire.begin(), wire.end());
}

void GatewayScript::stop_read_here(bool would_block) {
    read_stops_.insert(to_client_.size());
    if (would_block) waits_.insert(to_client_.size());
}

void GatewayScript::take_writes_in_part(std::uint32_t pattern) { write_pattern_ = pattern; }

bool GatewayScript::served_everything() const { return served_ == to_client_.size(); }

void GatewayScript::answer_upgrade() {
    const std::string_view request(reinterpret_cast<const char*>(from_client_.data()), from_client_.size());
    const std::size_t head_end = request.find(end_of_head);
    if (!upgrade_answer_.empty() || head_end == std::string_view::npos) return;
    constexpr std::string_view key_name = "Sec-WebSocket-Key: ";
    const std::size_t key_at = request.find(key_name);
    if (key_at == std::string_view::npos || key_at > head_end) broken("upgrade request without a key", request);
    const std::size_t key_start = key_at + key_name.size();
    const std::string_view key = request.substr(key_start, request.find("\r\n", key_start) - key_start);
    const std::string answer =
        "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Accept: " +
        accept_for(key) + "\r\n\r\n";
    upgrade_answer_.assign(answer.begin(), answer.end());
}

std::optional<std::size_t> GatewayScript::read(std::span<unsigned char> into) {
    if (upgrade_served_ < upgrade_answer_.size()) {
        const std::size_t size = std::min(into.size(), upgrade_answer_.size() - upgrade_served_);
        std::copy_n(upgrade_answer_.begin() + static_cast<std::ptrdiff_t>(upgrade_served_), size, into.begin());
        upgrade_served_ += size;
        return size;
    }
    // Nothing before the upgrade was asked for, and nothing after the script's end.
    if (upgrade_answer_.empty() || served_ == to_client_.size()) return 0;
    if (waits_.erase(served_) > 0) return std::nullopt;
    const auto stop = read_stops_.upper_bound(served_);
    const std::size_t end = stop == read_stops_.end() ? to_client_.size() : *stop;
    const std::size_t size = std::min(into.size(), end - served_);
    std::copy_n(to_client_.begin() + static_cast<std::ptrdiff_t>(served_), size, into.begin());
    served_ += size;
    return size;
}

std::optional<std::size_t> GatewayScript::write(std::span<const unsigned char> bytes) {
    std::size_t size = bytes.size();
    if (write_pattern_ != 0) {
        write_pattern_ = write_pattern_ * 1103515245u + 12345u;
        size = std::min<std::size_t>(size, 1 + (write_pattern_ >> 16) % 4096);
    }
    from_client_.insert(from_client_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
    answer_upgrade();
    return size;
}

std::vector<Bytes> client_messages(const Bytes& from_client) {
    const std::string_view text(reinterpret_cast<const char*>(from_client.data()), from_client.size());
    const std::size_t head_end = text.find(end_of_head);
    std::vector<Bytes> messages;
    if (head_end == std::string_view::npos) return messages;
    std::size_t at = head_end + end_of_head.size();
    Bytes message;
    const auto left = [&] { return from_client.size() - at; };
    while (left() >= 2) {
        const unsigned char first = from_client[at];
        const unsigned char second = from_client[at + 1];
        if ((second & 0x80) == 0) broken("unmasked client frame", "");
        std::size_t head = 2;
        std::uint64_t size = second & 0x7F;
        const int extra = size == 126 ? 2 : size == 127 ? 8 : 0;
        if (left() < head + extra + 4) break;
        if (extra > 0) {
            size = 0;
            for (int i = 0; i < extra; ++i) size = size << 8 | from_client[at + head + i];
            head += extra;
        }
        const unsigned char* mask = &from_client[at + head];
        head += 4;
        if (left() < head + size) break;
        const unsigned char opcode = first & 0x0F;
        if (opcode == 0x8) break;
        if (opcode == 0x1 || opcode == 0x2 || opcode == 0x0) {
            for (std::uint64_t i = 0; i < size; ++i) message.push_back(from_client[at + head + i] ^ mask[i % 4]);
            if (first & 0x80) messages.push_back(std::exchange(message, {}));
        }
        at += head + size;
    }
    return messages;
}

}  // namespace ombrivale::fuzz

// The byte stream the terminal channel connects, over the current script.
namespace ombrivale::net {

struct ByteStream::Handle {
    fuzz::GatewayScript* script;
    int descriptor;  // always ready: nothing here ever waits
    bool shut = false;
};

ByteStream::ByteStream(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
ByteStream::ByteStream(ByteStream&&) noexcept = default;
ByteStream& ByteStream::operator=(ByteStream&&) noexcept = default;
ByteStream::~ByteStream() = default;

Result<ByteStream> ByteStream::connect(const std::string&, std::chrono::milliseconds, Route) {
    static const int always_ready = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (!fuzz::current) return fail("no gateway scripted");
    return ByteStream(std::make_unique<Handle>(Handle{fuzz::current, always_ready}));
}

Result<std::optional<std::size_t>> ByteStream::read(std::span<unsigned char> into) {
    if (handle_->shut) return std::optional<std::size_t>(0);
    return handle_->script->read(into);
}

Result<std::optional<std::size_t>> ByteStream::write(std::span<const unsigned char> bytes) {
    if (handle_->shut) return fail("Broken pipe");
    return handle_->script->write(bytes);
}

int ByteStream::descriptor() const { return handle_->descriptor; }

void ByteStream::shut_down() { handle_->shut = true; }

}  // namespace ombrivale::net
