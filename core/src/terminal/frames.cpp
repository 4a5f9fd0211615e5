/*
 * Builds and takes apart the channel's frames without touching the network. Each frame is a 4-byte
 * big-endian length and a body: compact JSON for the handshake, then a kind byte, an 8-byte
 * counter and the sealed bytes. FrameReader keeps a span over the latest message, plus a copied
 * buffer for a frame that runs on into the next message. The caller pushes one message and calls
 * next until it returns nothing before pushing again. Every JSON read is refused above
 * max_json_size before parsing.
 */
#include "terminal/frames.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "json/document.h"
#include "json/lenient.h"
#include "text/visible.h"

namespace ombrivale::terminal {

namespace {

using Json = nlohmann::ordered_json;

void put_u32(Bytes& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(value >> shift));
}

void put_u64(unsigned char* out, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) out[i] = static_cast<unsigned char>(value >> (56 - 8 * i));
}

// Folds the bytes most significant first, so 00 00 01 02 gives 258; callers pass at most 8 bytes,
// which fit in 64 bits.
std::uint64_t get_be(std::span<const unsigned char> bytes) {
    std::uint64_t value = 0;
    for (const unsigned char byte : bytes) value = (value << 8) | byte;
    return value;
}

std::string_view as_text(std::span<const unsigned char> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

struct HelloReply {
    std::optional<std::string> code;
    std::optional<std::int64_t> v;
};

constexpr auto hello_reply_fields =
    json::lenient_record(json::field("code", &HelloReply::code), json::field("v", &HelloReply::v));

json::Status read_json(json::Reader& in, HelloReply& out) {
    return json::read_lenient_record(in, out, hello_reply_fields);
}

// A float 1.0 is not 1: the integer reader refuses it, and the lenient record leaves it absent.
constexpr auto exit_fields =
    json::lenient_record(json::field("code", &Event::Exit::code), json::field("exit", &Event::Exit::exit));

std::string compact(std::string_view json_text) {
    return Json::parse(json_text, nullptr, false).dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

json::Status read_json(json::Reader& in, Event::Exit& out) { return json::read_lenient_record(in, out, exit_fields); }

// Example: AgentToClient with counter 5 gives 02 00 00 00 followed by 00 00 00 00 00 00 00 05; the
// direction byte makes the two directions' nonces differ at equal counters.
Nonce frame_nonce(Direction direction, std::uint64_t counter) {
    Nonce nonce{};
    nonce[0] = static_cast<unsigned char>(direction);
    put_u64(nonce.data() + 4, counter);
    return nonce;
}

Result<Bytes> encode_clear_frame(const Json& value) {
    const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    // The ceiling is checked before the cast below, so the length always fits in 32 bits.
    if (text.size() > max_json_size) return fail("terminal: frame em claro acima do teto");
    Bytes frame;
    frame.reserve(length_prefix_size + text.size());
    put_u32(frame, static_cast<std::uint32_t>(text.size()));
    frame.insert(frame.end(), text.begin(), text.end());
    return frame;
}

Bytes encode_encrypted_frame(std::uint8_t kind, std::uint64_t counter, std::span<const unsigned char> sealed) {
    Bytes frame;
    frame.reserve(length_prefix_size + frame_header_size + sealed.size());
    put_u32(frame, static_cast<std::uint32_t>(frame_header_size + sealed.size()));
    frame.push_back(kind);
    // Room for the counter is made first and then filled in place at offset 5, just past the
    // prefix and the kind byte.
    frame.resize(frame.size() + 8);
    put_u64(frame.data() + length_prefix_size + 1, counter);
    frame.insert(frame.end(), sealed.begin(), sealed.end());
    return frame;
}

Result<EncryptedFrame> split_encrypted_frame(std::span<const unsigned char> body) {
    // At least 25 bytes, the header and a tag, so even an empty payload still carries its tag.
    if (body.size() < min_encrypted_body_size) return fail("terminal: frame cifrado truncado");
    return EncryptedFrame{body[0], get_be(body.subspan(1, 8)), body.subspan(frame_header_size)};
}

// Replaces rather than appends, so the caller drains the previous message first; next returns
// nothing only once fresh_ has been used up or moved into carried_.
void FrameReader::push(std::span<const unsigned char> bytes) { fresh_ = bytes; }

Result<std::optional<std::span<const unsigned char>>> FrameReader::next() {
    // A carried frame handed out by the last call stayed valid until this call, and is dropped
    // only now.
    if (std::exchange(carried_handed_out_, false)) carried_.clear();
    if (!carried_.empty()) return next_carried();
    return next_fresh();
}

bool FrameReader::carry(std::size_t wanted) {
    const std::size_t taken = std::min(wanted, fresh_.size());
    carried_.insert(carried_.end(), fresh_.begin(), fresh_.begin() + static_cast<std::ptrdiff_t>(taken));
    fresh_ = fresh_.subspan(taken);
    return taken == wanted;
}

Result<std::optional<std::span<const unsigned char>>> FrameReader::next_carried() {
    // Completes the length prefix first; when the message runs out, the bytes wait in carried_ for
    // the next push.
    if (carried_.size() < length_prefix_size && !carry(length_prefix_size - carried_.size()))
        return std::optional<std::span<const unsigned char>>();
    const std::size_t length = get_be(std::span(carried_).first(length_prefix_size));
    // Checked as soon as the prefix is whole, so an oversized length fails without its body being
    // waited for.
    if (length > max_frame_body_size) return fail("terminal: frame acima do teto");
    // Example: for a 100-byte body of which 60 bytes, prefix included, came earlier, carry asks
    // for 44, and the frame is handed out once all 44 have come.
    if (!carry(length_prefix_size + length - carried_.size())) return std::optional<std::span<const unsigned char>>();
    carried_handed_out_ = true;
    return std::span<const unsigned char>(carried_).subspan(length_prefix_size);
}

Result<std::optional<std::span<const unsigned char>>> FrameReader::next_fresh() {
    if (fresh_.size() >= length_prefix_size) {
        const std::size_t length = get_be(fresh_.first(length_prefix_size));
        if (length > max_frame_body_size) return fail("terminal: frame acima do teto");
        if (fresh_.size() >= length_prefix_size + length) {
            const auto body = fresh_.subspan(length_prefix_size, length);
            fresh_ = fresh_.subspan(length_prefix_size + length);
            return body;
        }
    }
    // The start of a frame whose rest is still on its way: the message will not outlive it.
    if (!fresh_.empty()) {
        // Capacity survives the clear in next, so only the first straddling frame allocates, and
        // growing up to the largest frame never reallocates.
        carried_.reserve(length_prefix_size + max_frame_body_size);
        carry(fresh_.size());
        // With fresh_ now empty, this reports that more bytes are needed.
        return next_carried();
    }
    return std::optional<std::span<const unsigned char>>();
}

Json hello(std::string_view grant, const PublicKey& public_key) {
    Json message = Json::object();
    message["v"] = 1;
    message["grant"] = grant;
    message["bpk"] = encode_base64(public_key);
    return message;
}

Result<void> judge_hello_reply(std::span<const unsigned char> body) {
    if (body.size() > max_json_size) return fail("terminal: payload JSON acima do teto");
    const HelloReply reply = OMB_TRY(json::read_document<HelloReply>(as_text(body)));
    if (reply.code) return fail("HELLO_ERR: " + text::visible(*reply.code));
    // An absent v fails here too, since an empty optional never equals 1; a reply of {} is refused
    // with its body quoted.
    if (reply.v != 1) return fail("HELLO_OK inválido: " + text::visible(compact(as_text(body))));
    return {};
}

Bytes resize_payload(std::uint16_t cols, std::uint16_t rows) {
    Json size = Json::object();
    size["cols"] = cols;
    size["rows"] = rows;
    const std::string text = size.dump();
    return {text.begin(), text.end()};
}

Result<Event::Exit> read_exit(std::span<const unsigned char> payload) {
    if (payload.size() > max_json_size) return fail("terminal: payload JSON acima do teto");
    return json::read_document<Event::Exit>(as_text(payload));
}

}  // namespace ombrivale::terminal
