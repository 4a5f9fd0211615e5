#include "identity/stored.h"

#include <algorithm>

#include "encoding/base64.h"
#include "json/document.h"
#include "json/record.h"
#include "json/write_string.h"

namespace ombrivale::identity {

namespace {

// The record as the JSON reader fills it; the secrets move into wiping buffers at once.
struct StoredBody {
    std::string issuer;
    std::string refresh_token;
    std::string dpop_key;
    std::optional<std::string> session;
};

constexpr auto stored_fields = json::record("Stored", json::field("issuer", &StoredBody::issuer),
                                            json::field("refresh_token", &StoredBody::refresh_token),
                                            json::field("dpop_key", &StoredBody::dpop_key),
                                            json::field("session", &StoredBody::session));

json::Status read_json(json::Reader& in, StoredBody& out) { return json::read_record(in, out, stored_fields); }

// Hands `put` the pieces of the record's JSON text.
template <class Put>
void put_stored(const Stored& stored, Put&& put) {
    put(std::string_view(R"({"issuer":)"));
    json::write_string(stored.issuer, put);
    put(std::string_view(R"(,"refresh_token":)"));
    json::write_string(stored.refresh_token.view(), put);
    put(std::string_view(R"(,"dpop_key":)"));
    json::write_string(stored.dpop_key.view(), put);
    put(std::string_view(R"(,"session":)"));
    if (stored.session)
        json::write_string(*stored.session, put);
    else
        put(std::string_view("null"));
    put(std::string_view("}"));
}

}  // namespace

// Measured first, so the text is written once into a buffer of its final size and wiped with it.
SecretString stored_json(const Stored& stored) {
    std::size_t size = 0;
    put_stored(stored, [&](std::string_view piece) { size += piece.size(); });
    SecretString text(size);
    char* out = text.data();
    put_stored(stored, [&](std::string_view piece) { out = std::ranges::copy(piece, out).out; });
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
