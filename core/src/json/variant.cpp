/*
 * Reads an enum variant from JSON text through the Reader, either as a string naming it or as an
 * object whose one key names it and whose value is null. read_variant_index chooses the form from
 * the first character. Both forms match the name with read_variant_name, and failures use the text
 * reader's wording and position.
 */
#include "json/variant.h"

#include <string>

namespace ombrivale::json {

namespace {

// "`a`", "`a` or `b`", "one of `a`, `b`, `c`".
std::string one_of(std::span<const std::string_view> texts) {
    // With three texts this gives "one of `a`, `b`, `c`", with two it gives "`a` or `b`", one text
    // is only quoted, and no texts give an empty string.
    std::string out = texts.size() > 2 ? "one of " : "";
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) out += texts.size() == 2 ? " or " : ", ";
        out.append(1, '`').append(texts[i]).append(1, '`');
    }
    return out;
}

Parsed<std::size_t> read_variant_name(Reader& in, std::span<const std::string_view> texts) {
    const std::string_view name = OMB_JSON_TRY(in.read_string());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (texts[i] == name) return i;
    }
    // The failure points just after the string, and the name is escaped so the message stays on
    // one line.
    return in.fail_here("unknown variant `" + escaped(name) + "`, expected " + one_of(texts));
}

// The object form: its one key names the variant, and that variant carries no value but null.
Parsed<std::size_t> read_variant_object(Reader& in, std::span<const std::string_view> texts) {
    // An empty object reaches here at '}' and gets "expected value", as the text reader reports
    // it.
    const int key = in.peek();
    if (key != '"') {
        return in.fail_at_peek(key == Reader::end_of_text ? "EOF while parsing a value"
                               : key == '}'               ? "expected value"
                                                          : "key must be a string");
    }
    const std::size_t index = OMB_JSON_TRY(read_variant_name(in, texts));
    OMB_JSON_TRY(in.expect_colon());
    // Anything but null after the colon is a wrong type for a variant without data.
    if (in.peek() != 'n') return std::unexpected(in.wrong_type("unit"));
    in.take();
    OMB_JSON_TRY(in.expect_literal("ull"));
    return index;
}

}  // namespace

Parsed<std::size_t> read_variant_index(Reader& in, std::span<const std::string_view> texts) {
    const int c = in.peek();
    if (c == '"') return read_variant_name(in, texts);
    if (c != '{') return in.fail_at_peek(c == Reader::end_of_text ? "EOF while parsing a value" : "expected value");
    // Counts the level of nesting before taking the brace, which keeps the depth limit for deeply
    // nested input.
    OMB_JSON_TRY(in.enter_nested());
    in.take();
    const std::size_t index = OMB_JSON_TRY(read_variant_object(in, texts));
    in.leave_nested();
    const int close = in.peek();
    // After the one key only '}' may follow, so a comma that starts a second key fails here.
    if (close != '}')
        return in.fail_here(close == Reader::end_of_text ? "EOF while parsing an object" : "expected value");
    in.take();
    return index;
}

}  // namespace ombrivale::json
