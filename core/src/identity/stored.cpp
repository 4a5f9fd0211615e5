#include "identity/stored.h"

#include "encoding/base64.h"
#include "json/document.h"
#include "json/record.h"

namespace ombrivale::identity {

namespace {

// The record as the JSON reader fills it; the secrets move into wiping buffers at once.
struct StoredBody {
    std::string issuer;
    std::string refresh_token;
    std::string dpop_key;
    std::optional<std::string> session;
};

constexpr auto stored_fields = json::record("Stored",
    json::field("issuer", &StoredBody::issuer),
    json::field("refresh_token", &StoredBody::refresh_token),
    json::field("dpop_key", &StoredBody::dpop_key),
    json::field("session", &StoredBody::session));

json::Status read_json(json::Reader& in, StoredBody& out) { return json::read_record(in, out, stored_fields); }

// Writes through `put` the JSON string of `text`, quotes included: the escapes JSON requires and
// nothing more, so "/" and non-ASCII text stay as they are.
template <class Put>
void put_json_string(std::string_view text, Put&& put) {
    static constexpr char hex[] = "0123456789abcdef";
    const auto escape = [&](char letter) {
        put('\\');
        put(letter);
    };
    put('"');
    for (const unsigned char c : text) {
        switch (c) {
            case '"': escape('"'); break;
            case '\\': escape('\\'); break;
            case '\b': escape('b'); break;
            case '\f': escape('f'); break;
            case '\n': escape('n'); break;
            case '\r': escape('r'); break;
            case '\t': escape('t'); break;
            default:
                if (c >= 0x20) {
                    put(static_cast<char>(c));
                    break;
                }
                escape('u');
                for (const char digit : {'0', '0', hex[c >> 4], hex[c & 0xF]}) put(digit);
        }
    }
    put('"');
}

template <class Put>
void put_text(std::string_view text, Put&& put) {
    for (const char c : text) put(c);
}

template <class Put>
void put_stored(const Stored& stored, Put&& put) {
    put_text(R"({"issuer":)", put);
    put_json_string(stored.issuer, put);
    put_text(R"(,"refresh_token":)", put);
    put_json_string(stored.refresh_token.view(), put);
    put_text(R"(,"dpop_key":)", put);
    put_json_string(stored.dpop_key.view(), put);
    put_text(R"(,"session":)", put);
    if (stored.session)
        put_json_string(*stored.session, put);
    else
        put_text("null", put);
    put('}');
}

}  // namespace

// Measured first, so the text is written once into a buffer of its final size and wiped with it.
SecretString stored_json(const Stored& stored) {
    std::size_t size = 0;
    put_stored(stored, [&](char) { ++size; });
    SecretString text(size);
    char* out = text.data();
    put_stored(stored, [&](char c) { *out++ = c; });
    return text;
}

Result<Stored> read_stored(std::string_view text) {
    auto read = OMB_TRY(json::read_document<StoredBody>(text));
    return Stored{std::move(read.issuer), SecretString::adopt(std::move(read.refresh_token)),
                  SecretString::adopt(std::move(read.dpop_key)), std::move(read.session)};
}

Result<SecretBytes> decode_dpop_key(const Stored& stored) {
    auto decoded = encoding::decode_base64url(stored.dpop_key.view());
    if (!decoded) return fail("a chave DPoP guardada não está em base64url válido");
    return SecretBytes::adopt(std::move(*decoded));
}

}  // namespace ombrivale::identity
