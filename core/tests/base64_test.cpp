#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "encoding/base64.h"
#include "support/byte_text.h"

namespace ombrivale::encoding {
namespace {

using ombrivale::testing::bytes_of;

TEST(Base64Test, EncodesKnownVectorsAndDecodesThemBack) {
    struct Case {
        const char* plain;
        const char* standard;
        const char* url;
    };
    const Case cases[] = {
        {"", "", ""},
        {"f", "Zg==", "Zg"},
        {"fo", "Zm8=", "Zm8"},
        {"foo", "Zm9v", "Zm9v"},
        {"foob", "Zm9vYg==", "Zm9vYg"},
        {"fooba", "Zm9vYmE=", "Zm9vYmE"},
        {"foobar", "Zm9vYmFy", "Zm9vYmFy"},
        // The two digits where the alphabets differ.
        {"\xfb\xff", "+/8=", "-_8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.standard);
        auto plain = bytes_of(c.plain);
        EXPECT_EQ(encode_base64(plain), c.standard);
        EXPECT_EQ(encode_base64url(plain), c.url);
        EXPECT_EQ(decode_base64(c.standard), plain);
        EXPECT_EQ(decode_base64url(c.url), plain);
    }
}

TEST(Base64Test, RoundTripsEveryLengthAndByteValue) {
    std::vector<unsigned char> bytes;
    for (int length = 0; length <= 260; ++length) {
        SCOPED_TRACE(length);
        EXPECT_EQ(decode_base64(encode_base64(bytes)), bytes);
        EXPECT_EQ(decode_base64url(encode_base64url(bytes)), bytes);
        bytes.push_back(static_cast<unsigned char>(length * 7 + 3));
    }
}

TEST(Base64Test, RefusesEveryTextThatIsNotTheCanonicalEncoding) {
    struct Case {
        const char* name;
        std::string_view text;
    };
    const Case standard_refusals[] = {
        {"missing padding", "Zg"},
        {"short padding", "Zg="},
        {"three pad characters", "Z==="},
        {"only padding", "===="},
        {"padding inside", "Zg==Zm9v"},
        {"padding not at the end", "Z=g="},
        {"url digit", "-_8="},
        {"space", "Zm9 v"},
        {"line break", "Zm9v\n"},
        {"non-zero unused bits after one byte", "Zh=="},
        {"non-zero unused bits after two bytes", "Zm9="},
        {"byte outside ASCII", "Zm9\xc3"},
        {"NUL", std::string_view("Zm\0v", 4)},
    };
    for (const auto& c : standard_refusals) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(decode_base64(c.text));
    }
    const Case url_refusals[] = {
        {"padding", "Zg=="},
        {"one digit left over", "Zm9vY"},
        {"standard digit", "+/8"},
        {"non-zero unused bits after one byte", "Zh"},
        {"non-zero unused bits after two bytes", "Zm9"},
        {"space", "Zm 9v"},
    };
    for (const auto& c : url_refusals) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(decode_base64url(c.text));
    }
}

}  // namespace
}  // namespace ombrivale::encoding
