/*
 * Extracts the "jti" claim from a JWT-shaped grant without checking its signature. It takes the
 * text between the first and second dots, strips trailing '=' padding, base64url-decodes it and
 * reads the one field from the JSON.
 */
#include "terminal/grant.h"

#include <optional>

#include "encoding/base64.h"
#include "json/document.h"
#include "json/lenient.h"

namespace ombrivale::terminal {

namespace {

struct GrantClaims {
    std::optional<std::string> jti;
};

constexpr auto grant_claims_fields = json::lenient_record(json::field("jti", &GrantClaims::jti));

json::Status read_json(json::Reader& in, GrantClaims& out) {
    return json::read_lenient_record(in, out, grant_claims_fields);
}

}  // namespace

Result<std::string> grant_jti(std::string_view grant) {
    const std::size_t first_dot = grant.find('.');
    if (first_dot == std::string_view::npos) return fail("grant: formato de JWT inválido");
    std::string_view payload = grant.substr(first_dot + 1);
    // With no second dot, find gives npos and substr keeps the rest, so for "h.p" the payload is
    // "p".
    payload = payload.substr(0, payload.find('.'));
    while (payload.ends_with('=')) payload.remove_suffix(1);

    const auto bytes = encoding::decode_base64url(payload);
    if (!bytes) return fail("base64url inválido: texto fora do base64url sem preenchimento");
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    const GrantClaims claims = OMB_TRY(json::read_document<GrantClaims>(text));
    // An absent jti and an empty one both fail, since the value goes on to salt the session keys.
    if (!claims.jti || claims.jti->empty()) return fail("grant sem jti");
    return *claims.jti;
}

}  // namespace ombrivale::terminal
