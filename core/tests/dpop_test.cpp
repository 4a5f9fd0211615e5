#include "identity/dpop.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/x509.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "encoding/base64.h"
#include "error/login_required.h"
#include "identity/endpoint.h"
#include "identity/form.h"
#include "identity/random.h"
#include "identity/token.h"
#include "support/byte_text.h"
#include "support/log_capture.h"
#include "support/proxied_service.h"
#include "support/result_text.h"
#include "support/stand_in_suite.h"

namespace ombrivale::identity {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;
using ombrivale::testing::failure_of;
using ombrivale::testing::LogCapture;
using ombrivale::testing::ProxiedTlsService;
using ombrivale::testing::RecordedRequest;
using ombrivale::testing::StandInSuite;
using ombrivale::testing::text_of;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Copies the generated key into a plain vector so tests can edit single bytes and slice it by
// offset.
std::vector<unsigned char> new_key() {
    auto key = generate_dpop_key();
    EXPECT_TRUE(key) << failure_of(key);
    return {key->span().begin(), key->span().end()};
}

// Splits on every dot with no limit, so "a.b.c" gives a, b and c. A text without dots gives one
// part, and a trailing dot gives an empty last part, which lets decode's part count catch a
// malformed proof.
std::vector<std::string> split_on_dots(const std::string& proof) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t dot; (dot = proof.find('.', start)) != std::string::npos; start = dot + 1)
        parts.push_back(proof.substr(start, dot - start));
    parts.push_back(proof.substr(start));
    return parts;
}

// A decoded proof: its three parts, the first two as the JSON texts that were signed.
struct Proof {
    std::string header_text;
    std::string claims_text;
    ordered_json header;
    ordered_json claims;
    std::string signing_input;
    std::vector<unsigned char> signature;
};

// Decodes without verifying. The header and claims are kept both as the exact signed texts, for
// byte-for-byte comparison, and as ordered JSON, so key order survives for keys_of. The signing
// input is rebuilt from the encoded parts, as a verifier would. The 86-character check follows
// from ES256: r and s of 32 bytes each make 64 bytes, and 64 bytes in unpadded base64url take
// ceil(64 × 4 / 3) = 86 characters.
Proof decode(const std::string& proof) {
    const auto parts = split_on_dots(proof);
    EXPECT_EQ(parts.size(), 3u) << proof;
    Proof decoded;
    decoded.header_text = text_of(encoding::decode_base64url(parts.at(0)).value());
    decoded.claims_text = text_of(encoding::decode_base64url(parts.at(1)).value());
    decoded.header = ordered_json::parse(decoded.header_text);
    decoded.claims = ordered_json::parse(decoded.claims_text);
    decoded.signing_input = parts.at(0) + "." + parts.at(1);
    EXPECT_EQ(parts.at(2).size(), 86u);
    decoded.signature = encoding::decode_base64url(parts.at(2)).value();
    return decoded;
}

// Keys in the object's stored order; with ordered_json that is the order they appeared in the
// decoded text.
std::vector<std::string> keys_of(const ordered_json& object) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items()) keys.push_back(key);
    return keys;
}

// Verifies an ES256 signature (r and s, 32 bytes each) with the public key that a JWK names, the
// way a provider checks a proof: only from what the proof itself carries.
bool verifies_with_jwk(const ordered_json& jwk, const std::string& signing_input,
                       const std::vector<unsigned char>& signature) {
    // The JWK coordinates are joined behind a 0x04 byte, the uncompressed point form OpenSSL takes
    // as a raw EC public key.
    std::vector<unsigned char> point{0x04};
    for (const char* coordinate : {"x", "y"}) {
        const auto bytes = encoding::decode_base64url(jwk.at(coordinate).get<std::string>()).value();
        point.insert(point.end(), bytes.begin(), bytes.end());
    }
    std::unique_ptr<OSSL_PARAM_BLD, decltype(&OSSL_PARAM_BLD_free)> build(OSSL_PARAM_BLD_new(), &OSSL_PARAM_BLD_free);
    OSSL_PARAM_BLD_push_utf8_string(build.get(), OSSL_PKEY_PARAM_GROUP_NAME, "prime256v1", 0);
    OSSL_PARAM_BLD_push_octet_string(build.get(), OSSL_PKEY_PARAM_PUB_KEY, point.data(), point.size());
    std::unique_ptr<OSSL_PARAM, decltype(&OSSL_PARAM_free)> params(OSSL_PARAM_BLD_to_param(build.get()),
                                                                   &OSSL_PARAM_free);
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> from(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr),
                                                                     &EVP_PKEY_CTX_free);
    EVP_PKEY* raw = nullptr;
    if (EVP_PKEY_fromdata_init(from.get()) != 1 ||
        EVP_PKEY_fromdata(from.get(), &raw, EVP_PKEY_PUBLIC_KEY, params.get()) != 1)
        return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(raw, &EVP_PKEY_free);

    std::unique_ptr<ECDSA_SIG, decltype(&ECDSA_SIG_free)> sig(ECDSA_SIG_new(), &ECDSA_SIG_free);
    // The JWS signature is raw r followed by s, but EVP_DigestVerify expects an ECDSA signature
    // DER-encoded. The two 32-byte halves are therefore put into an ECDSA_SIG and serialised
    // first.
    ECDSA_SIG_set0(sig.get(), BN_bin2bn(signature.data(), 32, nullptr), BN_bin2bn(signature.data() + 32, 32, nullptr));
    unsigned char* der = nullptr;
    const int der_size = i2d_ECDSA_SIG(sig.get(), &der);
    std::unique_ptr<unsigned char, void (*)(unsigned char*)> der_owner(der, [](unsigned char* p) { OPENSSL_free(p); });

    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // Hashes the signing input with SHA-256 and checks it. Both calls must return 1; any other
    // result counts as not verified.
    return EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key.get()) == 1 &&
           EVP_DigestVerify(ctx.get(), der, static_cast<std::size_t>(der_size),
                            reinterpret_cast<const unsigned char*>(signing_input.data()), signing_input.size()) == 1;
}

// OpenSSL's own PKCS#8 document of a fresh key on `curve`.
std::vector<unsigned char> openssl_pkcs8(const char* curve) {
    // Gives a well-formed document on a curve the proof code must refuse, so that refusal is
    // tested on OpenSSL's own encoding rather than on a hand-edited one.
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", curve),
                                                            &EVP_PKEY_free);
    std::unique_ptr<PKCS8_PRIV_KEY_INFO, decltype(&PKCS8_PRIV_KEY_INFO_free)> info(EVP_PKEY2PKCS8(key.get()),
                                                                                   &PKCS8_PRIV_KEY_INFO_free);
    unsigned char* der = nullptr;
    const int size = i2d_PKCS8_PRIV_KEY_INFO(info.get(), &der);
    std::vector<unsigned char> document(der, der + size);
    OPENSSL_free(der);
    return document;
}

TEST(DpopKey, IsAPkcs8DocumentOfTheFixedLayout) {
    const auto key = new_key();
    // The generator writes one fixed layout: 36 fixed leading bytes, then 32 bytes at 36–67 (those
    // the zero-scalar case below clears). Six fixed bytes follow at 68–73, then the public
    // coordinates at 74–105 and 106–137, which the proof test reads directly.
    ASSERT_EQ(key.size(), 138u);
    const std::vector<unsigned char> prefix{0x30, 0x81, 0x87, 0x02, 0x01, 0x00, 0x30, 0x13, 0x06, 0x07, 0x2A, 0x86,
                                            0x48, 0xCE, 0x3D, 0x02, 0x01, 0x06, 0x08, 0x2A, 0x86, 0x48, 0xCE, 0x3D,
                                            0x03, 0x01, 0x07, 0x04, 0x6D, 0x30, 0x6B, 0x02, 0x01, 0x01, 0x04, 0x20};
    EXPECT_EQ(std::vector(key.begin(), key.begin() + 36), prefix);
    EXPECT_EQ(std::vector(key.begin() + 68, key.begin() + 74),
              (std::vector<unsigned char>{0xA1, 0x44, 0x03, 0x42, 0x00, 0x04}));
    // OpenSSL reads our document as the P-256 key it describes, and writes the same bytes back.
    const unsigned char* cursor = key.data();
    std::unique_ptr<PKCS8_PRIV_KEY_INFO, decltype(&PKCS8_PRIV_KEY_INFO_free)> info(
        d2i_PKCS8_PRIV_KEY_INFO(nullptr, &cursor, static_cast<long>(key.size())), &PKCS8_PRIV_KEY_INFO_free);
    ASSERT_TRUE(info);
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> parsed(EVP_PKCS82PKEY(info.get()), &EVP_PKEY_free);
    ASSERT_TRUE(parsed);
    char group[32] = {};
    ASSERT_EQ(EVP_PKEY_get_group_name(parsed.get(), group, sizeof group, nullptr), 1);
    EXPECT_STREQ(group, "prime256v1");
    // Two generations must differ, so the generator cannot be returning a fixed key.
    EXPECT_NE(new_key(), key);
}

TEST(DpopProof, CarriesTheExactHeaderAndClaimsAndVerifiesWithItsOwnJwk) {
    struct Case {
        const char* name;
        std::optional<std::string> nonce;
    };
    // The empty nonce is a present optional, so it still yields a nonce claim; only nullopt leaves
    // the claim out.
    const Case cases[] = {{"without nonce", std::nullopt}, {"with nonce", "server-nonce-1"}, {"empty nonce", ""}};
    const auto key = new_key();
    // The URL keeps its query because the htu claim is expected to be the URL exactly as passed.
    const std::string url = "https://id.example/realms/x/protocol/openid-connect/token?ignored=1";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Seconds taken before signing, so iat can be checked against a window of before to before
        // + 2, which allows for a second boundary passing during the call.
        const auto before =
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                .count();
        auto proof = dpop_proof(key, url, c.nonce);
        ASSERT_TRUE(proof) << failure_of(proof);
        const Proof decoded = decode(*proof);

        // The JWK coordinates must be the key document's bytes 74–105 and 106–137 encoded as they
        // are. 32 bytes in unpadded base64url give 43 characters.
        const std::string x = encoding::encode_base64url(std::span(key).subspan(74, 32));
        const std::string y = encoding::encode_base64url(std::span(key).subspan(106, 32));
        // The header is compared as text because member order (typ, alg, jwk) and the absence of
        // whitespace are part of what gets signed.
        EXPECT_EQ(decoded.header_text, R"({"typ":"dpop+jwt","alg":"ES256","jwk":{"kty":"EC","crv":"P-256","x":")" + x +
                                           R"(","y":")" + y + R"("}})");
        EXPECT_EQ(x.size(), 43u);

        std::vector<std::string> claim_keys{"htm", "htu", "iat", "jti"};
        if (c.nonce) claim_keys.push_back("nonce");
        EXPECT_EQ(keys_of(decoded.claims), claim_keys);
        EXPECT_EQ(decoded.claims["htm"], "POST");
        EXPECT_EQ(decoded.claims["htu"], url);
        ASSERT_TRUE(decoded.claims["iat"].is_number_integer());
        EXPECT_GE(decoded.claims["iat"].get<std::int64_t>(), before);
        EXPECT_LE(decoded.claims["iat"].get<std::int64_t>(), before + 2);
        // jti is 22 characters, the unpadded base64url length of 16 random bytes.
        EXPECT_EQ(decoded.claims["jti"].get<std::string>().size(), 22u);
        if (c.nonce) {
            EXPECT_EQ(decoded.claims["nonce"], *c.nonce);
        }
        // No space anywhere in the signed claims, so they are written without pretty-printing.
        EXPECT_EQ(decoded.claims_text.find(' '), std::string::npos);

        // Verified only with the JWK taken from the decoded header. This shows the embedded public
        // key is the one matching the private key that signed.
        EXPECT_TRUE(verifies_with_jwk(decoded.header["jwk"], decoded.signing_input, decoded.signature));
        // A proof is bound to what was signed: another input does not verify.
        EXPECT_FALSE(verifies_with_jwk(decoded.header["jwk"], decoded.signing_input + "x", decoded.signature));
    }
}

// Same key and URL twice. iat may well be equal within one second, so jti is what must differ
// between the two proofs.
TEST(DpopProof, IsNeverReused) {
    const auto key = new_key();
    const auto first = dpop_proof(key, "https://id.example/t", std::nullopt).value();
    const auto second = dpop_proof(key, "https://id.example/t", std::nullopt).value();
    EXPECT_NE(decode(first).claims["jti"], decode(second).claims["jti"]);
}

TEST(DpopProof, RefusesKeysThatAreNotOurP256Document) {
    const auto good = new_key();
    auto other_curve_oid = good;
    other_curve_oid[26] = 0x01;  // prime192v1: same length, another curve
    auto foreign_point = good;
    const auto other = new_key();
    // Copying from offset 73 onward keeps the fixed bytes before it (offset 73 holds the same byte
    // in every key) and swaps in another key's coordinates. The result is a well-formed document
    // whose public point does not match its scalar.
    std::copy(other.begin() + 73, other.end(), foreign_point.begin() + 73);
    auto zero_scalar = good;
    // Clears the 32 bytes at 36–67 while keeping the length and layout intact.
    std::fill(zero_scalar.begin() + 36, zero_scalar.begin() + 68, 0);
    struct Case {
        const char* name;
        std::vector<unsigned char> key;
    };
    // Every case must fail with the same message. The cases run from wrong lengths, one byte
    // either side of 138, to well-formed documents that are internally inconsistent.
    const Case cases[] = {
        {"64 bytes", std::vector<unsigned char>(good.begin(), good.begin() + 64)},
        {"137 bytes", std::vector<unsigned char>(good.begin(), good.end() - 1)},
        {"139 bytes",
         [&] {
             auto k = good;
             k.push_back(0);
             return k;
         }()},
        {"secp256k1 document", openssl_pkcs8("secp256k1")},
        {"another curve's identifier", other_curve_oid},
        {"public point of another key", foreign_point},
        {"zero scalar", zero_scalar},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failure_of(dpop_proof(c.key, "https://id.example/t", std::nullopt)), "chave DPoP inválida");
    }
}

TEST(DpopEndpoint, DropsEveryTrailingSlashAndKeepsThePath) {
    struct Case {
        const char* issuer;
        const char* expected;
    };
    // Any run of trailing slashes on the issuer is removed before /protocol/openid-connect/ and
    // the endpoint name are appended, so the path never gains a double slash. The last case is an
    // issuer with only a root path.
    const Case cases[] = {
        {"https://id.example/realms/acme", "https://id.example/realms/acme/protocol/openid-connect/token"},
        {"https://id.example/realms/acme/", "https://id.example/realms/acme/protocol/openid-connect/token"},
        {"https://id.example/realms/acme///", "https://id.example/realms/acme/protocol/openid-connect/token"},
        {"https://id.example/", "https://id.example/protocol/openid-connect/token"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.issuer);
        EXPECT_EQ(endpoint(c.issuer, "token"), c.expected);
    }
}

TEST(DpopRandom, IsUrlSafeWithoutPaddingAndFresh) {
    // The sizes follow from unpadded base64url: 16 bytes give ceil(16 × 4 / 3) = 22 characters,
    // and 32 bytes give 43. The character check rules out '+', '/' and '='.
    const std::string a = random_b64(16).value();
    const std::string b = random_b64(32).value();
    EXPECT_EQ(a.size(), 22u);
    EXPECT_EQ(b.size(), 43u);
    EXPECT_EQ(a.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
              std::string::npos);
    EXPECT_NE(random_b64(16).value(), a);
}

TEST(DpopForm, EncodesAndDecodesAsTheUrlStandard) {
    // Encoding writes a space as '+' and escapes ':', '&', '=', '/', '~', '!' and non-ASCII bytes
    // as upper-case %XX. It leaves '*' as it is, and an empty value still yields "e=".
    const FormPair pairs[] = {{"scope", "openid organization:* offline_access"}, {"a&b", "x=y/é~!"}, {"e", ""}};
    EXPECT_EQ(form_encode(pairs).view(), "scope=openid+organization%3A*+offline_access&a%26b=x%3Dy%2F%C3%A9%7E%21&e=");
    struct Case {
        const char* name;
        const char* query;
        std::map<std::string, std::string> expected;
    };
    // In decoding, '+' becomes a space while an escaped %2B becomes a plus. A repeated name keeps
    // its last value, empty pairs are skipped and a bare name maps to an empty value. Malformed
    // escapes are kept as written, and an invalid UTF-8 result is replaced rather than passed
    // through.
    const Case cases[] = {
        {"plus and escapes", "state=a+b%2Fc&code=%C3%A9", {{"state", "a b/c"}, {"code", "é"}}},
        {"an escaped plus stays a plus", "q=a%2Bb+c", {{"q", "a+b c"}}},
        {"last value wins", "state=1&state=2", {{"state", "2"}}},
        {"empty pairs and bare names", "&&error&=v", {{"error", ""}, {"", "v"}}},
        {"broken escapes and bad UTF-8", "x=%zz%4&y=%FF", {{"x", "%zz%4"}, {"y", "\xEF\xBF\xBD"}}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(form_decode(c.query), c.expected);
    }
}

TEST(DpopRecords, ReadTokensAndOAuthErrors) {
    // Only access_token is required. refresh_token and session_state are optional, and unknown
    // members and trailing whitespace are accepted.
    const auto only_access = read_tokens(R"({"access_token":"at"})");
    ASSERT_TRUE(only_access) << failure_of(only_access);
    EXPECT_FALSE(only_access->refresh_token);
    EXPECT_FALSE(only_access->session_state);
    const auto full = read_tokens(R"({"access_token":"at","refresh_token":"rt","session_state":"s","x":[1]} )");
    ASSERT_TRUE(full) << failure_of(full);
    EXPECT_EQ(full->refresh_token->view(), "rt");
    EXPECT_EQ(full->session_state, "s");
    // The message names the missing field and the position where reading stopped: the 22-character
    // text ends at column 22.
    EXPECT_EQ(failure_of(read_tokens(R"({"refresh_token":"rt"})")), "missing field `access_token` at line 1 column 22");
    EXPECT_THAT(failure_of(read_tokens("true")), HasSubstr("expected struct Tokens"));
    EXPECT_THAT(failure_of(read_oauth_error("[]")), HasSubstr("struct OAuthError"));

    // A null description counts as none, so the code still decides what the refusal means.
    const auto null_description = read_oauth_error(R"({"error":"invalid_grant","error_description":null})");
    ASSERT_TRUE(null_description) << failure_of(null_description);
    EXPECT_EQ(null_description->error, "invalid_grant");
    EXPECT_EQ(null_description->error_description, "");
}

constexpr const char* token_path = "/realms/t/protocol/openid-connect/token";

// The nonce each request's proof carried, "<none>" for none.
std::vector<std::string> nonces_in(const std::vector<RecordedRequest>& requests) {
    std::vector<std::string> nonces;
    for (const auto& request : requests) {
        // Recorded header names are lower case, so the DPoP header is looked up as dpop.
        const auto claims = decode(request.headers.at("dpop")).claims;
        nonces.push_back(claims.contains("nonce") ? claims["nonce"].get<std::string>() : "<none>");
    }
    return nonces;
}

// The token endpoint, played by the stand-in service's scripted answers.
class DpopTokenRequest : public StandInSuite {
protected:
    // Queues one scripted answer for a POST to the token path; answers are used in the order they
    // were queued.
    static void answer(int status, const json& body_or_text, json headers = json::object()) {
        answer_once("POST", token_path, status, body_or_text, std::move(headers));
    }

    // Posts a refresh_token grant with the fixture's issuer and key. token_request adds client_id
    // and the proof itself.
    Result<Tokens> refresh(std::string_view refresh_token = "rt-1") const {
        const FormPair form[] = {{"grant_type", "refresh_token"}, {"refresh_token", refresh_token}};
        return token_request(issuer_, key_, form);
    }

    static std::vector<std::string> nonces_sent() { return nonces_in(service().requests()); }

    // The trailing slash checks that the endpoint is still built without a double slash.
    std::string issuer_ = service().base_url() + "/realms/t/";
    std::vector<unsigned char> key_ = new_key();
};

TEST_F(DpopTokenRequest, RetriesOnceWithTheServerNonceAndSendsTheForm) {
    // The first answer demands a nonce; the second, which must receive a proof carrying n-1,
    // succeeds.
    answer(400, {{"error", "use_dpop_nonce"}, {"error_description", "nonce"}}, {{"DPoP-Nonce", "n-1"}});
    answer(200, {{"access_token", "at"}, {"refresh_token", "rt-2"}, {"session_state", "s-1"}});
    // A refresh token containing '+', a space, '/' and a non-ASCII letter checks the form encoding
    // in the recorded body.
    const auto tokens = refresh("a+b c/é");
    ASSERT_TRUE(tokens) << failure_of(tokens);
    EXPECT_EQ(tokens->access_token, "at");
    EXPECT_EQ(tokens->refresh_token->view(), "rt-2");
    EXPECT_EQ(tokens->session_state, "s-1");

    const auto requests = service().requests();
    ASSERT_EQ(requests.size(), 2u);
    for (const auto& request : requests) {
        // Both attempts send the same body, with client_id first, and differ only in their proof.
        EXPECT_EQ(request.body, "client_id=ombrivale-desktop&grant_type=refresh_token&refresh_token=a%2Bb+c%2F%C3%A9");
        EXPECT_EQ(request.headers.at("content-type"), "application/x-www-form-urlencoded");
        EXPECT_EQ(decode(request.headers.at("dpop")).claims["htu"], service().base_url() + token_path);
    }
    EXPECT_THAT(nonces_sent(), ElementsAre("<none>", "n-1"));
    // A nonce retry that ends in success logs nothing.
    EXPECT_TRUE(LogCapture::instance().lines().empty());
}

// Behind a company proxy the provider's nonce demand must come through the tunnel, not the proxy's
// "200 Connection established".
TEST(DpopTokenRequestThroughAProxy, RetriesOnceWithTheServerNonce) {
    ProxiedTlsService proxied;
    proxied.service().script({{"method", "POST"},
                              {"path", token_path},
                              {"status", 400},
                              {"headers", {{"DPoP-Nonce", "n-1"}}},
                              {"json", {{"error", "use_dpop_nonce"}}}});
    proxied.service().script(
        {{"method", "POST"}, {"path", token_path}, {"json", {{"access_token", "at"}, {"refresh_token", "rt-2"}}}});
    const FormPair form[] = {{"grant_type", "refresh_token"}, {"refresh_token", "rt-1"}};
    const auto tokens = token_request(proxied.base_url() + "/realms/t", new_key(), form);
    ASSERT_TRUE(tokens) << failure_of(tokens);
    EXPECT_EQ(tokens->access_token, "at");
    EXPECT_EQ(tokens->refresh_token->view(), "rt-2");
    EXPECT_THAT(nonces_in(proxied.service().requests()), ElementsAre("<none>", "n-1"));
    // One CONNECT tunnel per attempt, both to the service's authority, so the retry also went
    // through the proxy.
    EXPECT_THAT(proxied.proxy().tunnels(), ElementsAre(proxied.authority(), proxied.authority()));
}

TEST_F(DpopTokenRequest, AsksForANonceAtMostTwice) {
    answer(400, {{"error", "use_dpop_nonce"}}, {{"DPoP-Nonce", "n-1"}});
    answer(400, {{"error", "use_dpop_nonce"}}, {{"DPoP-Nonce", "n-2"}});
    // After a second nonce demand there is no further retry. The refusal becomes a plain failure
    // naming the status, n-2 is never sent, and a single warning is logged with an empty
    // description in its parentheses.
    EXPECT_EQ(failure_of(refresh()), "o Keycloak recusou o pedido (400 Bad Request)");
    EXPECT_THAT(nonces_sent(), ElementsAre("<none>", "n-1"));
    EXPECT_THAT(LogCapture::instance().lines(),
                ElementsAre("WARN ombrivale_core::identity: token endpoint: 400 Bad Request use_dpop_nonce ()"));
}

TEST_F(DpopTokenRequest, MapsEachRefusalAndUnreadableAnswer) {
    // The expired-session message. A case whose failure equals it must also carry the
    // LoginRequired kind; every other case must not.
    const std::string expired = LoginRequired::expired().message();
    struct Case {
        const char* name;
        int status;
        json body;
        json headers;
        std::string failure;
        std::string warning;  // empty: none
    };
    // Only invalid_grant spelled exactly and invalid_dpop_proof count as an expired session. A
    // nonce demand without a usable DPoP-Nonce header (absent, or holding a byte above 0x7E) is
    // not retried. An empty failure leaves the message unchecked, and successful statuses with
    // unreadable bodies log no warning.
    const Case cases[] = {
        {"nonce request without a nonce header",
         400,
         {{"error", "use_dpop_nonce"}},
         json::object(),
         "o Keycloak recusou o pedido (400 Bad Request)",
         "token endpoint: 400 Bad Request use_dpop_nonce ()"},
        {"nonce header with a byte above 0x7E",
         400,
         {{"error", "use_dpop_nonce"}},
         {{"DPoP-Nonce", "n\u00e9"}},
         "o Keycloak recusou o pedido (400 Bad Request)",
         "token endpoint: 400 Bad Request use_dpop_nonce ()"},
        {"body that is not JSON", 400, "<html>oops</html>", json::object(),
         "o Keycloak recusou o pedido (400 Bad Request)", "token endpoint: 400 Bad Request  ()"},
        {"invalid_grant",
         400,
         {{"error", "invalid_grant"}, {"error_description", "gone"}},
         json::object(),
         expired,
         "token endpoint: 400 Bad Request invalid_grant (gone)"},
        {"invalid_grant with a null description",
         400,
         {{"error", "invalid_grant"}, {"error_description", nullptr}},
         json::object(),
         expired,
         "token endpoint: 400 Bad Request invalid_grant ()"},
        {"invalid_dpop_proof",
         401,
         {{"error", "invalid_dpop_proof"}},
         json::object(),
         expired,
         "token endpoint: 401 Unauthorized invalid_dpop_proof ()"},
        {"capitalised code",
         400,
         {{"error", "Invalid_grant"}},
         json::object(),
         "o Keycloak recusou o pedido (400 Bad Request)",
         "token endpoint: 400 Bad Request Invalid_grant ()"},
        {"redirect",
         302,
         "",
         {{"Location", "/elsewhere"}},
         "o Keycloak recusou o pedido (302 Found)",
         "token endpoint: 302 Found  ()"},
        {"unknown status",
         599,
         {{"error", "x"}},
         json::object(),
         "o Keycloak recusou o pedido (599 <unknown status code>)",
         "token endpoint: 599 <unknown status code> x ()"},
        {"success without access token",
         200,
         {{"refresh_token", "rt"}},
         json::object(),
         "missing field `access_token` at line 1 column 22",
         ""},
        {"success with garbage", 200, "\x01garbage", json::object(), "", ""},
        {"success with trailing text", 200, R"({"access_token":"at"} x)", json::object(), "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears queued answers, recorded requests and logged lines, so each case sees only its
        // own single request.
        reset_service_and_log();
        answer(c.status, c.body, c.headers);
        const auto result = refresh();
        ASSERT_FALSE(result);
        if (!c.failure.empty()) {
            EXPECT_EQ(result.error().what(), c.failure);
        }
        const bool is_expired = c.failure == expired;
        EXPECT_EQ(result.error().is<LoginRequired>(), is_expired);
        if (c.warning.empty()) {
            EXPECT_TRUE(LogCapture::instance().lines().empty());
        } else {
            EXPECT_THAT(LogCapture::instance().lines(), ElementsAre("WARN ombrivale_core::identity: " + c.warning));
        }
        // No case is retried, including the nonce demands without a usable header.
        EXPECT_EQ(service().requests().size(), 1u);
    }
}

TEST_F(DpopTokenRequest, RefusesAnAnswerLongerThanTenMebibytes) {
    // Padding with spaces makes an answer of exactly 10 × 1024 × 1024 = 10485760 bytes that still
    // parses. One more byte is refused, with the limit in the message.
    std::string body = R"({"access_token":"at"})";
    body.resize(10 * 1024 * 1024, ' ');
    answer(200, body);
    EXPECT_TRUE(refresh());
    answer(200, body + " ");
    EXPECT_THAT(failure_of(refresh()), HasSubstr("10485760"));
}

TEST_F(DpopTokenRequest, ReportsAProviderThatDoesNotAnswer) {
    const FormPair form[] = {{"grant_type", "refresh_token"}, {"refresh_token", "rt"}};
    // Port 9 (discard) has no listener on the test machines.
    const auto result = token_request("http://127.0.0.1:9/realms/t", key_, form);
    ASSERT_FALSE(result);
    // The failure carries the provider-level message outermost and the transport cause beneath it,
    // two messages in all.
    EXPECT_EQ(result.error().outermost(), "o Keycloak não respondeu");
    EXPECT_EQ(result.error().messages().size(), 2u);
}

TEST_F(DpopTokenRequest, RefusesABadKeyBeforeSendingAnything) {
    const FormPair form[] = {{"grant_type", "refresh_token"}, {"refresh_token", "rt"}};
    // One byte short is enough to fail the key check, and nothing reaches the service.
    const std::vector<unsigned char> short_key(key_.begin(), key_.end() - 1);
    EXPECT_EQ(failure_of(token_request(issuer_, short_key, form)), "chave DPoP inválida");
    EXPECT_TRUE(service().requests().empty());
}

}  // namespace
}  // namespace ombrivale::identity
