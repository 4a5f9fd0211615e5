/*
 * Tests the JSON reader through `json::read_document<T>` on small types of the test's own,
 * checking either the value read or the whole error text, including where reading stopped.
 * `Probe`, `Tree` and `Shade` are tied to their field tables or variant names by the `read_json`
 * overloads. The `expect_failures` helper runs a list of named cases through `failure_of`, which
 * turns a read into its error text. Covered are syntax errors, string decoding and UTF-8 checks,
 * the string writer's round trip, integer ranges, records read from objects and arrays, enums,
 * skipped values, the nesting limit and maps.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "json/document.h"
#include "json/record.h"
#include "json/variant.h"
#include "json/write_string.h"
#include "support/result_text.h"

// The reader's own rules, on small records of the test's own; the service's records are in
// records_test.cpp.
namespace ombrivale::json_probe {

// The names in `shade_texts` follow the enumerator order: "light" reads as `Light` and "dark" as
// `Dark`.
enum class Shade { Light, Dark };

// Fields are read in the order of `probe_fields`. That order also decides which missing field is
// reported first and the element order when a `Probe` is read from an array.
struct Probe {
    std::string text;
    std::int64_t count = 0;
    // In an object, a missing or null shade leaves `nullopt`. In array form, the element must
    // still be present.
    std::optional<Shade> shade;
    // Marked `json::defaulted` in the table, so a missing "tags" leaves an empty vector, but an
    // explicit null is refused.
    std::vector<std::string> tags;

    // The defaulted equality lets `EXPECT_EQ` compare whole records read from a document.
    bool operator==(const Probe&) const = default;
};

// Nests without bound: each level is an object holding an array.
struct Tree {
    // Defaulted in `tree_fields`, so `{}` is a complete `Tree`; unknown keys such as "x" are
    // skipped without being converted.
    std::vector<Tree> c;
};

constexpr std::array<std::string_view, 2> shade_texts{"light", "dark"};
// A record named "Probe" appears in errors as "struct Probe". Its four fields give the "with 4
// elements" required of the array form.
constexpr auto probe_fields = json::record("Probe", json::field("text", &Probe::text),
                                           json::field("count", &Probe::count), json::field("shade", &Probe::shade),
                                           json::field("tags", &Probe::tags, json::defaulted));
constexpr auto tree_fields = json::record("Tree", json::field("c", &Tree::c, json::defaulted));

// Reads a `Shade` from one of `shade_texts`, either as a string or as a single-key object whose
// value is null.
json::Status read_json(json::Reader& in, Shade& out) { return json::read_variant(in, out, shade_texts); }
json::Status read_json(json::Reader& in, Probe& out) { return json::read_record(in, out, probe_fields); }
json::Status read_json(json::Reader& in, Tree& out) { return json::read_record(in, out, tree_fields); }

namespace {

// One failure case: `name` labels the trace and `text` is the whole document.
struct Case {
    const char* name;
    std::string text;
    std::string message;  // the whole error text
};

// Returns the error text of reading `text` as a `T`. The comparison is on the full message, so the
// line and column are checked too.
template <class T>
std::string failure_of(std::string_view text) {
    return ombrivale::testing::failure_of(json::read_document<T>(text));
}

template <class T>
void expect_failures(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        // Names the case in any failure report, since every case shares one `EXPECT_EQ`.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failure_of<T>(c.text), c.message);
    }
}

// Columns count the characters taken so far on the line, so the column is that of the last
// character read. For example, in "second value" the object spans 22 characters, the space is 23,
// and the second `{` at 24 is where reading stopped.
TEST(JsonReaderTest, SyntaxErrorsNameWhereReadingStopped) {
    expect_failures<Probe>({
        {"empty text", "", "EOF while parsing a value at line 1 column 0"},
        {"only white space", " \n\t", "EOF while parsing a value at line 2 column 1"},
        {"second value", R"({"text":"a","count":1} {})", "trailing characters at line 1 column 24"},
        {"missing comma", R"({"text":"a" "count":1})", "expected `,` or `}` at line 1 column 13"},
        {"comma before brace", R"({"text":"a",})", "trailing comma at line 1 column 13"},
        {"missing colon", R"({"text" "a"})", "expected `:` at line 1 column 9"},
        {"bare key", R"({text:"a"})", "key must be a string at line 1 column 2"},
        {"unclosed object", R"({"text":"a")", "EOF while parsing an object at line 1 column 11"},
        {"no value", R"({"text":})", "expected value at line 1 column 9"},
        {"cut literal", R"({"shade":nul)", "EOF while parsing a value at line 1 column 12"},
        {"wrong literal", R"({"shade":nil})", "expected ident at line 1 column 11"},
        {"later line", "{\n  \"text\": 5\n}", "invalid type: integer `5`, expected a string at line 2 column 11"},
    });
    // Errors about arrays call them a "list". A string vector uses the same syntax checks as
    // records.
    expect_failures<std::vector<std::string>>({
        {"unclosed array", "[", "EOF while parsing a list at line 1 column 1"},
        {"comma before bracket", R"(["a",])", "trailing comma at line 1 column 6"},
        {"missing comma", R"(["a" "b"])", "expected `,` or `]` at line 1 column 6"},
        {"ends after comma", R"(["a",)", "EOF while parsing a value at line 1 column 5"},
    });
}

TEST(JsonReaderTest, StringsAreDecodedAndMustBeValidUtf8) {
    const std::vector<std::pair<std::string, std::string>> accepted = {
        {R"("plain")", "plain"},     {"\"Conexão 🚀\"", "Conexão 🚀"}, {R"("a\"\\\/\b\f\n\r\t")", "a\"\\/\b\f\n\r\t"},
        {R"("\u00e9\u00C9")", "éÉ"}, {R"("\ud83d\ude80!")", "🚀!"},    {"\"\x7f\"", "\x7f"},
    };
    for (const auto& [text, decoded] : accepted) {
        SCOPED_TRACE(text);
        EXPECT_EQ(json::read_document<std::string>(text), decoded);
    }
    // Escape errors point at the character that could not be used. In `"a\qb"` the quote is column
    // 1, `a` 2, the backslash 3 and `q` 4.
    expect_failures<std::string>({
        {"unknown escape", R"("a\qb")", "invalid escape at line 1 column 4"},
        {"bad hex digit", R"("\u12G4")", "invalid escape at line 1 column 7"},
        {"short hex", R"("\u12")", "EOF while parsing a string at line 1 column 6"},
        {"trailing surrogate alone", R"("\udc00")", "lone leading surrogate in hex escape at line 1 column 7"},
        {"leading surrogate then letter", R"("\ud800\u0041")",
         "lone leading surrogate in hex escape at line 1 column 13"},
        {"leading surrogate then text", R"("\ud800x")", "unexpected end of hex escape at line 1 column 8"},
        {"unterminated", R"("abc)", "EOF while parsing a string at line 1 column 4"},
        {"raw control character", "\"a\x01z\"",
         "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
        // The line break itself was taken, so reading stopped at the start of the next line.
        {"raw line break", "\"a\nb\"",
         "control character (\\u0000-\\u001F) found while parsing a string at line 2 column 0"},
        // Invalid UTF-8 is reported at the closing quote.
        {"stray byte", "\"a\xff\"", "invalid unicode code point at line 1 column 4"},
        {"encoded surrogate", "\"\xed\xa0\x80\"", "invalid unicode code point at line 1 column 5"},
        {"overlong slash", "\"\xc0\xaf\"", "invalid unicode code point at line 1 column 4"},
        {"cut sequence", "\"\xc3\"", "invalid unicode code point at line 1 column 3"},
        {"escape wins over bad byte", "\"\xff\\x\"", "invalid escape at line 1 column 4"},
    });
}

// The one writer of JSON strings: what it writes reads back as the text it was given.
TEST(JsonWriteString, EscapesOnlyWhatJsonRequires) {
    // This local `Case` hides the namespace one and pairs a text with its exact written form.
    struct Case {
        const char* name;
        std::string text;
        std::string written;
    } cases[] = {
        {"empty", "", R"("")"},
        {"quote and backslash", "a\"b\\c", R"("a\"b\\c")"},
        {"the short escapes", "\b\f\n\r\t", R"("\b\f\n\r\t")"},
        {"other controls as \\u00XX", std::string("\x00\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
        {"slash, DEL and UTF-8 as they are", "/\x7f Conexão 🚀", "\"/\x7f Conexão 🚀\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string written;
        // Appends to `written`, which starts empty here, so the result is exactly the quoted
        // string.
        json::append_string(written, c.text);
        EXPECT_EQ(written, c.written);
        // Reading the written form back must give the original bytes, including embedded NULs.
        EXPECT_EQ(json::read_document<std::string>(written), c.text);
    }
}

// The limits of `int64_t` and `uint64_t` read exactly, with surrounding white space allowed.
TEST(JsonReaderTest, NumbersKeepTheirRangeAndKind) {
    EXPECT_EQ(json::read_document<std::int64_t>("-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(json::read_document<std::int64_t>(" 9223372036854775807 "), INT64_MAX);
    EXPECT_EQ(json::read_document<std::uint64_t>("18446744073709551615"), UINT64_MAX);
    EXPECT_EQ(json::read_document<std::int64_t>("0"), 0);
    // A whole number that fits `uint64_t` but not `int64_t` is reported as an integer. Beyond the
    // `uint64_t` range, or with a fraction, exponent or "-0", it is reported as a floating point
    // value. An exponent too large for a double is "out of range", while one too small reads as
    // 0.0.
    expect_failures<std::int64_t>({
        {"above i64", "9223372036854775808",
         "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 19"},
        {"above u64", "18446744073709551616",
         "invalid type: floating point `1.8446744073709552e19`, expected i64 at line 1 column 20"},
        {"below i64", "-9223372036854775809",
         "invalid type: floating point `-9.223372036854776e18`, expected i64 at line 1 column 20"},
        {"far below i64", "-18446744073709551615",
         "invalid type: floating point `-1.8446744073709552e19`, expected i64 at line 1 column 21"},
        {"whole float", "2.0", "invalid type: floating point `2.0`, expected i64 at line 1 column 3"},
        {"exponent", "1e3", "invalid type: floating point `1000.0`, expected i64 at line 1 column 3"},
        {"negative zero", "-0", "invalid type: floating point `-0.0`, expected i64 at line 1 column 2"},
        {"small", "0.001", "invalid type: floating point `0.001`, expected i64 at line 1 column 5"},
        {"tiny", "1.5E-7", "invalid type: floating point `1.5e-7`, expected i64 at line 1 column 6"},
        {"large", "1e20", "invalid type: floating point `1e20`, expected i64 at line 1 column 4"},
        {"underflow", "1e-400", "invalid type: floating point `0.0`, expected i64 at line 1 column 6"},
        {"overflow", "1e400", "number out of range at line 1 column 5"},
        {"leading zero", "01", "invalid number at line 1 column 2"},
        {"lone minus", "-", "EOF while parsing a value at line 1 column 1"},
        {"minus letter", "-x", "invalid number at line 1 column 2"},
        {"point at end", "1.", "EOF while parsing a value at line 1 column 2"},
        {"point letter", "1.x", "invalid number at line 1 column 3"},
        {"exponent at end", "1e", "EOF while parsing a value at line 1 column 2"},
        {"exponent letter", "1e+x", "invalid number at line 1 column 4"},
        {"text", R"("5")", "invalid type: string \"5\", expected i64 at line 1 column 3"},
        {"boolean", "true", "invalid type: boolean `true`, expected i64 at line 1 column 4"},
    });
    // A negative integer read into an unsigned type is an invalid value, not an invalid type.
    EXPECT_EQ(failure_of<std::uint64_t>("-5"), "invalid value: integer `-5`, expected u64 at line 1 column 2");
}

TEST(JsonReaderTest, WrongKindsAreDescribedAsFound) {
    expect_failures<std::string>({
        {"null", "null", "invalid type: null, expected a string at line 1 column 4"},
        // Containers are refused before they are read, so the column is the one before them.
        {"array", "[1]", "invalid type: sequence, expected a string at line 1 column 0"},
        {"object", R"( {"a":1})", "invalid type: map, expected a string at line 1 column 1"},
        {"false", "false", "invalid type: boolean `false`, expected a string at line 1 column 5"},
    });
    expect_failures<bool>({
        {"text with escapes", R"("a\"b\n\u0001")",
         "invalid type: string \"a\\\"b\\n\\u{1}\", expected a boolean at line 1 column 14"},
        {"cut true", "tru", "EOF while parsing a value at line 1 column 3"},
        {"wrong true", "trux", "expected ident at line 1 column 4"},
    });
}

TEST(JsonReaderTest, RecordsReadFromObjects) {
    EXPECT_EQ(json::read_document<json_probe::Probe>(R"({"count":-3,"x":{"y":[1,{}]},"text":"a"})"),
              (Probe{"a", -3, std::nullopt, {}}));
    EXPECT_EQ(json::read_document<json_probe::Probe>(R"({"te\u0078t":"a","count":1,"shade":"dark","tags":["t"]})"),
              (Probe{"a", 1, Shade::Dark, {"t"}}));
    EXPECT_EQ(json::read_document<json_probe::Probe>(R"({"x":1,"x":2,"text":"a","count":1,"shade":null})"),
              (Probe{"a", 1, std::nullopt, {}}));
    // A missing field is found only at the closing brace, so the column is that of `}`. A known
    // field given twice fails at the second key, before its value is read, even when both values
    // are null.
    expect_failures<Probe>({
        {"first missing in table order", R"({"count":1})", "missing field `text` at line 1 column 11"},
        {"missing after brace", R"({ } )", "missing field `text` at line 1 column 3"},
        {"defaulted list refuses null", R"({"text":"a","count":1,"tags":null})",
         "invalid type: null, expected a sequence at line 1 column 33"},
        {"duplicate", R"({"text":"a","text":"b"})", "duplicate field `text` at line 1 column 18"},
        {"duplicate optional given null", R"({"shade":null,"shade":null})",
         "duplicate field `shade` at line 1 column 21"},
        {"duplicate before a bad value", R"({"text":"a","text" :})", "duplicate field `text` at line 1 column 19"},
        {"not a record", "5", "invalid type: integer `5`, expected struct Probe at line 1 column 1"},
        {"null record", "null", "invalid type: null, expected struct Probe at line 1 column 4"},
    });
}

// In array form, every table entry needs an element, even the optional and defaulted ones. Extra
// elements or a trailing comma are syntax errors after the fourth element.
TEST(JsonReaderTest, RecordsReadFromArraysInTableOrder) {
    EXPECT_EQ(json::read_document<Probe>(R"(["a",1,null])"), (Probe{"a", 1, std::nullopt, {}}));
    EXPECT_EQ(json::read_document<Probe>(R"(["a",1,"light",["t"]])"), (Probe{"a", 1, Shade::Light, {"t"}}));
    expect_failures<Probe>({
        {"optional not marked defaulted", R"(["a",1])",
         "invalid length 2, expected struct Probe with 4 elements at line 1 column 7"},
        {"empty", "[]", "invalid length 0, expected struct Probe with 4 elements at line 1 column 2"},
        {"one too many", R"(["a",1,null,[],5])", "trailing characters at line 1 column 16"},
        {"comma after last", R"(["a",1,null,[],])", "trailing comma at line 1 column 16"},
        {"element of the wrong kind", R"(["a","1"])", "invalid type: string \"1\", expected i64 at line 1 column 8"},
    });
}

// A Shade is a string, or an object with exactly one known key whose value is null. Any other
// start is "expected value" at its first character.
TEST(JsonReaderTest, EnumsReadFromTextOrSingleKeyObject) {
    EXPECT_EQ(json::read_document<Shade>(R"("dark")"), Shade::Dark);
    EXPECT_EQ(json::read_document<Shade>(R"( { "light" : null } )"), Shade::Light);
    expect_failures<Shade>({
        {"other text", R"("Dark")", "unknown variant `Dark`, expected `light` or `dark` at line 1 column 6"},
        {"null", "null", "expected value at line 1 column 1"},
        {"number", "1", "expected value at line 1 column 1"},
        {"array", R"(["dark"])", "expected value at line 1 column 1"},
        {"nothing", " ", "EOF while parsing a value at line 1 column 1"},
        {"empty object", "{}", "expected value at line 1 column 2"},
        {"unknown key", R"({"dim":null})", "unknown variant `dim`, expected `light` or `dark` at line 1 column 6"},
        {"value not null", R"({"dark":1})", "invalid type: integer `1`, expected unit at line 1 column 9"},
        {"second key", R"({"dark":null,"light":null})", "expected value at line 1 column 12"},
        {"bare key", "{dark:null}", "key must be a string at line 1 column 2"},
        {"ends after key", R"({"dark")", "EOF while parsing an object at line 1 column 7"},
        {"ends after value", R"({"dark":null)", "EOF while parsing an object at line 1 column 12"},
    });
}

// A skipped value must still be well formed: brackets matched, keys quoted, no trailing commas,
// and valid UTF-8 in strings.
TEST(JsonReaderTest, IgnoredValuesAreCheckedForFormOnly) {
    // Numbers and escapes of an ignored value are never converted, so their size does not matter.
    EXPECT_TRUE(json::read_document<Tree>(R"({"x":[1e999,"\ud800",{"a":[]},-0.5E+2,true,null]})"));
    expect_failures<Tree>({
        {"comma before bracket", R"({"x":[1,]})", "expected value at line 1 column 9"},
        {"comma before brace", R"({"x":{"a":1,}})", "key must be a string at line 1 column 13"},
        {"wrong closer", R"({"x":[1}})", "expected `,` or `]` at line 1 column 8"},
        {"lone minus", R"({"x":-})", "invalid number at line 1 column 7"},
        {"missing colon", R"({"x":{"a" 1}})", "expected `:` at line 1 column 11"},
        {"unclosed", R"({"x":[[)", "EOF while parsing a list at line 1 column 7"},
        {"bad utf-8", "{\"x\":\"\xff\"}", "invalid unicode code point at line 1 column 8"},
    });
}

// Builds `levels` nested containers, alternating objects holding "c" with arrays, and closing them
// in reverse. For example, `nested(3)` gives `{"c":[{}]}` and `nested(2)` gives `{"c":[]}`.
std::string nested(std::size_t levels) {
    std::string open;
    std::string close;
    for (std::size_t i = 0; i < levels; ++i) {
        const bool object = i % 2 == 0;
        open += object ? (i + 1 == levels ? "{" : R"({"c":)") : "[";
        close.insert(close.begin(), object ? '}' : ']');
    }
    return open + close;
}

// 127 levels read and 128 fail. With 128 levels the innermost container is an array, and `rfind`
// plus one turns its index into the 1-based column where it was opened. A million bare `[` fail
// with the same error rather than running out of stack.
TEST(JsonReaderTest, NestingStopsAtTheLimitWithoutExhaustingTheStack) {
    EXPECT_TRUE(json::read_document<Tree>(nested(127)));
    const std::string too_deep = nested(128);
    EXPECT_EQ(failure_of<Tree>(too_deep),
              "recursion limit exceeded at line 1 column " + std::to_string(too_deep.rfind('[') + 1));
    EXPECT_EQ(failure_of<Tree>(std::string(1'000'000, '[')).substr(0, 24), "recursion limit exceeded");

    // An ignored value is skipped whatever its depth.
    const std::size_t deep = 1'000'000;
    // Under an unknown key, a million nested arrays are skipped without hitting the limit.
    EXPECT_TRUE(json::read_document<Tree>(R"({"x":)" + std::string(deep, '[') + std::string(deep, ']') + "}"));
    // In `{"x":{{`, the second `{` is column 7, where a key string was expected.
    EXPECT_EQ(failure_of<Tree>(R"({"x":)" + std::string(deep, '{')), "key must be a string at line 1 column 7");
}

// Unlike records, which reject a duplicate field, a map keeps the last value given for a repeated
// key.
TEST(JsonReaderTest, MapsKeepTheLastOfARepeatedKey) {
    using Map = std::map<std::string, std::int64_t>;
    EXPECT_EQ(json::read_document<Map>(R"({"a":1,"b":2,"a":3})"), (Map{{"a", 3}, {"b", 2}}));
    // A map is refused before its contents are read, so the column is 0.
    EXPECT_EQ(failure_of<Map>("[]"), "invalid type: sequence, expected a map at line 1 column 0");
}

}  // namespace
}  // namespace ombrivale::json_probe
