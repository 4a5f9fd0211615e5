#include "json/read.h"

#include <limits>

namespace ombrivale::json {

namespace {

Parsed<Number> read_number_for(Reader& in, std::string_view expected) {
    const int c = in.peek();
    if (c != '-' && (c < '0' || c > '9')) return std::unexpected(in.wrong_type(expected));
    return in.read_number();
}

std::unexpected<Failure> out_of_kind(const Reader& in, const Number& number, std::string_view expected) {
    const bool whole = number.kind != Number::Kind::Float;
    return in.fail_here((whole ? "invalid value: " : "invalid type: ") + describe(number) + ", expected " +
                        std::string(expected));
}

}  // namespace

Status read_json(Reader& in, std::string& out) {
    if (in.peek() != '"') return std::unexpected(in.wrong_type("a string"));
    out = OMB_JSON_TRY(in.read_string());
    return {};
}

Status read_json(Reader& in, bool& out) {
    const int c = in.peek();
    if (c != 't' && c != 'f') return std::unexpected(in.wrong_type("a boolean"));
    in.take();
    out = c == 't';
    return in.expect_literal(out ? "rue" : "alse");
}

Status read_json(Reader& in, std::int64_t& out) {
    constexpr std::string_view expected = "i64";
    const Number number = OMB_JSON_TRY(read_number_for(in, expected));
    constexpr auto max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (number.kind == Number::Kind::Signed) {
        out = number.signed_value;
    } else if (number.kind == Number::Kind::Unsigned && number.unsigned_value <= max) {
        out = static_cast<std::int64_t>(number.unsigned_value);
    } else {
        return out_of_kind(in, number, expected);
    }
    return {};
}

Status read_json(Reader& in, std::uint64_t& out) {
    constexpr std::string_view expected = "u64";
    const Number number = OMB_JSON_TRY(read_number_for(in, expected));
    if (number.kind != Number::Kind::Unsigned) return out_of_kind(in, number, expected);
    out = number.unsigned_value;
    return {};
}

}  // namespace ombrivale::json
