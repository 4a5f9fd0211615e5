#include "identity/stored.h"

#include "encoding/base64.h"
#include "json/document.h"
#include "json/record.h"
#include "log/log.h"
#include "vault/vault.h"

namespace ombrivale::identity {

namespace {

constexpr std::string_view log_target = "ombrivale_core::identity";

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
    put('"');
    for (const unsigned char c : text) {
        switch (c) {
            case '"': put('\\'), put('"'); break;
            case '\\': put('\\'), put('\\'); break;
            case '\b': put('\\'), put('b'); break;
            case '\f': put('\\'), put('f'); break;
            case '\n': put('\\'), put('n'); break;
            case '\r': put('\\'), put('r'); break;
            case '\t': put('\\'), put('t'); break;
            default:
                if (c < 0x20) {
                    for (const char e : {'\\', 'u', '0', '0'}) put(e);
                    put(hex[c >> 4]), put(hex[c & 0xF]);
                } else {
                    put(static_cast<char>(c));
                }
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

Result<void> save_stored(platform::Keychain& keychain, const Stored& stored) {
    return vault::save(keychain, stored_json(stored).view());
}

Result<std::optional<Stored>> load_stored(platform::Keychain& keychain) {
    const auto text = OMB_TRY(vault::load(keychain));
    if (!text) return std::nullopt;
    auto stored = read_stored(text->view());
    if (!stored) {
        log::warn(log_target, "conteúdo do cofre ilegível; tratado como sem login");
        return std::nullopt;
    }
    return std::move(*stored);
}

}  // namespace ombrivale::identity
