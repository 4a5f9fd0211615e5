#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "encoding/base64.h"
#include "update/hex.h"
#include "update/image_check.h"
#include "update/pending.h"
#include "update_support.h"

namespace ombrivale::update {
namespace {

using test::bytes_of;
using test::SigningKey;

TEST(UpdateHexDecode, ReadsPairsOfDigits) {
    using Bytes = std::vector<unsigned char>;
    struct Case {
        const char* name;
        std::string text;
        std::optional<Bytes> bytes;
    };
    const Case cases[] = {
        {"lower case", "00ff7a", Bytes{0x00, 0xFF, 0x7A}},
        {"upper case", "ABCDEF", Bytes{0xAB, 0xCD, 0xEF}},
        {"the empty text is no bytes", "", Bytes{}},
        {"a plus and one digit is that digit", "+f+0", Bytes{0x0F, 0x00}},
        {"an odd length", "abc", std::nullopt},
        {"a plus in second place", "f+", std::nullopt},
        {"two plus signs", "++", std::nullopt},
        {"a minus sign", "-1", std::nullopt},
        {"white space inside", "ab cd", std::nullopt},
        {"a letter beyond f", "0g", std::nullopt},
        {"non-ASCII of even length", "\xC3\xA9", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hex_decode(c.text), c.bytes);
    }
}

std::string hex(const Sha256& digest) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char byte : digest) {
        text += digits[byte >> 4];
        text += digits[byte & 0xF];
    }
    return text;
}

Sha256 sha256_of(std::string_view text) {
    auto hasher = Sha256Hasher::create().value();
    // In two pieces: the digest of what streamed by equals the digest of the whole.
    hasher.update(bytes_of(text.substr(0, text.size() / 2)));
    hasher.update(bytes_of(text.substr(text.size() / 2)));
    return hasher.finish();
}

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

TEST(UpdateCheckImage, AcceptsOnlyTheAnnouncedImageSignedByTheBuiltInKey) {
    const SigningKey maker;
    const SigningKey stranger;
    const std::string image = "an update image";
    const Sha256 digest = sha256_of(image);
    EXPECT_EQ(hex(digest), "3144b0dd437ecd66f93aaaac4815441976399e4d72f40dc852748d2f394103c1");
    const std::string sha = hex(digest);
    // ECDSA signatures vary in length and a 72-byte one encodes without padding: sign again until
    // there is padding for the unpadded case to drop.
    std::string signature = maker.sign(bytes_of(image));
    while (!signature.ends_with('=')) signature = maker.sign(bytes_of(image));
    const std::string key = maker.public_key();
    std::string unpadded = signature;
    while (unpadded.ends_with('=')) unpadded.pop_back();
    std::vector<unsigned char> origin(65, 0);  // 0x04 then two zero coordinates: no point of P-256
    origin[0] = 0x04;
    const std::string point_off_curve = encoding::encode_base64(origin);

    const std::string bad_base64 =
        "assinatura em base64 inválida: base64 inválido: texto fora do base64 padrão com preenchimento";
    struct Case {
        const char* name;
        std::string sha256;
        std::string signature;
        std::string key;
        std::string error;  // empty when accepted
    };
    const Case cases[] = {
        {"as released", sha, signature, key, ""},
        {"upper-case digest and white space around every text", " " + upper(sha) + "\n", "\t" + signature + " ",
         "\n" + key + "\n", ""},
        {"the bare point as the key", sha, signature, maker.bare_point(), ""},
        {"a digest that is not hexadecimal", sha + "0", signature, key, "sha256 anunciado em formato inválido"},
        {"another digest", std::string(64, '0'), signature, key, "sha256 não corresponde ao anunciado"},
        {"an empty digest", "", signature, key, "sha256 não corresponde ao anunciado"},
        {"a signature without its padding", sha, unpadded, key, bad_base64},
        {"a key that is not base64", sha, signature, "chave!",
         "chave pública em base64 inválida: base64 inválido: texto fora do base64 padrão com preenchimento"},
        {"a 64-byte key", sha, signature, encoding::encode_base64(std::vector<unsigned char>(64, 4)),
         "chave pública em formato inesperado"},
        {"a key ending in a compressed point", sha, signature,
         encoding::encode_base64(std::vector<unsigned char>(65, 2)), "chave pública em formato inesperado"},
        {"signed by someone else", sha, stranger.sign(bytes_of(image)), key, "assinatura inválida"},
        {"checked with someone else's key", sha, signature, stranger.public_key(), "assinatura inválida"},
        {"a signature of another image", sha, maker.sign(bytes_of("another image")), key, "assinatura inválida"},
        {"a point off the curve", sha, signature, point_off_curve, "assinatura inválida"},
        {"signature bytes that are not DER", sha, encoding::encode_base64(bytes_of("not a signature")), key,
         "assinatura inválida"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto checked = check_image(digest, {c.sha256, c.signature}, c.key);
        if (c.error.empty()) {
            EXPECT_TRUE(checked) << checked.error().what();
        } else {
            ASSERT_FALSE(checked);
            EXPECT_EQ(checked.error().what(), c.error);
        }
    }
}

TEST(UpdatePending, WritesAndReadsItsRecord) {
    const Pending pending{"linux-x86_64", "/home/ana/.config/ombrivale/updates/ombrivale-linux-x86_64.squashfs",
                          "0.8.0", "ab12", "c2ln"};
    const auto text = pending_json(pending);
    ASSERT_TRUE(text) << text.error().what();
    EXPECT_EQ(*text, R"({"platform":"linux-x86_64","path":"/home/ana/.config/ombrivale/updates/)"
                     R"(ombrivale-linux-x86_64.squashfs","version":"0.8.0","sha256":"ab12","signature":"c2ln"})");
    EXPECT_EQ(read_pending(*text), pending);

    Pending not_utf8 = pending;
    not_utf8.path = "/tmp/\xFF.squashfs";
    ASSERT_FALSE(pending_json(not_utf8));
    EXPECT_EQ(pending_json(not_utf8).error().what(), "path contains invalid UTF-8 characters");

    struct Case {
        const char* name;
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"a record of three fields, as an older layout would have it",
         R"({"platform":"linux-x86_64","path":"/p","version":"0.8.0"})", "missing field `sha256` at line 1 column 57"},
        {"the array form one short", R"(["linux-x86_64","/p","0.8.0","ab"])",
         "invalid length 4, expected struct Pending with 5 elements at line 1 column 34"},
        {"not a record", "3", "invalid type: integer `3`, expected struct Pending at line 1 column 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = read_pending(c.text);
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error().what(), c.error);
    }
}

}  // namespace
}  // namespace ombrivale::update
