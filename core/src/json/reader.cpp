#include "json/reader.h"

#include <locale.h>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "encoding/percent.h"
#include "text/utf8.h"

namespace ombrivale::json {

namespace {

constexpr std::string_view eof_in_value = "EOF while parsing a value";
constexpr std::string_view eof_in_string = "EOF while parsing a string";
constexpr std::string_view eof_in_list = "EOF while parsing a list";
constexpr std::string_view eof_in_object = "EOF while parsing an object";

char closer_of(char open) { return open == '[' ? ']' : '}'; }

// Bytes that stand for themselves inside a string: printable ASCII but the quote and the
// backslash. Runs of them are nearly all of a service's texts, so they are passed over first.
constexpr auto plain_in_string = [] {
    std::array<bool, 256> plain{};
    for (int byte = 0x20; byte < 0x80; ++byte) plain[static_cast<std::size_t>(byte)] = byte != '"' && byte != '\\';
    return plain;
}();

// The shortest text that reads back as `value`, laid out as messages show floating point: "2.0",
// "1000.0", "0.001", "1e20", "1.5e-7".
std::string shortest_float_text(double value) {
    if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string_view scientific(buffer, static_cast<std::size_t>(written.ptr - buffer));

    std::string out;
    if (scientific.front() == '-') {
        out += '-';
        scientific.remove_prefix(1);
    }
    const std::size_t e = scientific.find('e');
    std::string digits(scientific.substr(0, e));
    std::erase(digits, '.');
    std::string_view exponent_text = scientific.substr(e + 1);
    const bool negative_exponent = exponent_text.front() == '-';
    exponent_text.remove_prefix(1);
    int exponent = 0;
    std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);
    if (negative_exponent) exponent = -exponent;

    // `point` is where the decimal point falls in `digits`: the value lies in [10^(point-1), 10^point).
    const int length = static_cast<int>(digits.size());
    const int point = exponent + 1;
    if (point >= length && point <= 16) {
        out += digits;
        out.append(static_cast<std::size_t>(point - length), '0');
        out += ".0";
    } else if (point > 0 && point <= 16) {
        out += digits.substr(0, static_cast<std::size_t>(point));
        out += '.';
        out += digits.substr(static_cast<std::size_t>(point));
    } else if (point > -5 && point <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-point), '0');
        out += digits;
    } else {
        out += digits.front();
        if (length > 1) {
            out += '.';
            out += digits.substr(1);
        }
        out += 'e';
        out += std::to_string(point - 1);
    }
    return out;
}

std::string quoted(std::string_view text) { return "\"" + escaped(text) + "\""; }

}  // namespace

std::string escaped(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        std::uint32_t control = 0x100;  // none
        if (byte < 0x20 || byte == 0x7F) {
            control = byte;
        } else if (byte == 0xC2 && i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            if (next >= 0x80 && next <= 0x9F) control = next;
        }
        switch (control) {
            case 0x100:
                if (byte == '"' || byte == '\\') out += '\\';
                out += static_cast<char>(byte);
                continue;
            case 0: out += "\\0"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: {
                char hex[8];
                const auto end = std::to_chars(hex, hex + sizeof hex, control, 16).ptr;
                out += "\\u{";
                out.append(hex, end);
                out += '}';
            }
        }
        if (control >= 0x80) ++i;  // both bytes of the two-byte form were shown
    }
    return out;
}

std::string describe(const Number& number) {
    switch (number.kind) {
        case Number::Kind::Unsigned: return "integer `" + std::to_string(number.unsigned_value) + "`";
        case Number::Kind::Signed: return "integer `" + std::to_string(number.signed_value) + "`";
        case Number::Kind::Float: return "floating point `" + shortest_float_text(number.float_value) + "`";
    }
    return {};
}

std::string located(std::string_view text, const Failure& failure) {
    const std::string_view taken = text.substr(0, std::min(failure.offset, text.size()));
    const std::size_t last_break = taken.rfind('\n');
    const std::size_t line_start = last_break == std::string_view::npos ? 0 : last_break + 1;
    const auto line = 1 + std::count(taken.begin(), taken.begin() + static_cast<std::ptrdiff_t>(line_start), '\n');
    return failure.message + " at line " + std::to_string(line) + " column " +
           std::to_string(taken.size() - line_start);
}

int Reader::peek() {
    while (pos_ < text_.size()) {
        const char c = text_[pos_];
        if (c != ' ' && c != '\n' && c != '\t' && c != '\r') return static_cast<unsigned char>(c);
        ++pos_;
    }
    return end_of_text;
}

std::unexpected<Failure> Reader::fail_at_peek(std::string message) const {
    return failure(std::move(message), std::min(text_.size(), pos_ + 1));
}

void Reader::place(Failure& failure) const {
    if (failure.offset == Failure::unplaced) failure.offset = pos_;
}

bool Reader::at_digit() const { return pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9'; }

Status Reader::expect_literal(std::string_view rest) {
    for (const char expected : rest) {
        if (pos_ == text_.size()) return fail_here(std::string(eof_in_value));
        if (text_[pos_++] != expected) return fail_here("expected ident");
    }
    return {};
}

// Reads a string body after its opening quote. Kept strings are decoded into `scratch_` only when
// they hold escapes; the UTF-8 check waits for the closing quote so that a malformed escape or a
// missing quote is what gets reported first.
template <bool keep>
Status Reader::scan_string() {
    std::size_t copied_from = pos_;
    bool escaped = false;
    bool valid_utf8 = true;
    if constexpr (keep) scratch_.clear();
    for (;;) {
        // A local position: the loop then keeps it in a register instead of storing it per byte.
        std::size_t at = pos_;
        while (at < text_.size()) {
            const auto byte = static_cast<unsigned char>(text_[at]);
            if (plain_in_string[byte]) {
                ++at;
                continue;
            }
            if (byte < 0x80) break;
            const int length = text::utf8_sequence_length(text_, at);
            valid_utf8 = valid_utf8 && length > 0;
            at += static_cast<std::size_t>(length > 0 ? length : -length);
        }
        pos_ = at;
        if (pos_ == text_.size()) return fail_here(std::string(eof_in_string));
        const char stop = text_[pos_];
        if (stop == '"') {
            if constexpr (keep) {
                const std::string_view tail = text_.substr(copied_from, pos_ - copied_from);
                if (escaped) {
                    scratch_.append(tail);
                    string_ = scratch_;
                } else {
                    string_ = tail;
                }
            }
            ++pos_;
            if (!valid_utf8) return fail_here("invalid unicode code point");
            return {};
        }
        if (stop == '\\') {
            if constexpr (keep) scratch_.append(text_.substr(copied_from, pos_ - copied_from));
            escaped = true;
            ++pos_;
            if constexpr (keep) {
                OMB_JSON_TRY(read_escape());
            } else {
                OMB_JSON_TRY(skip_escape());
            }
            copied_from = pos_;
            continue;
        }
        ++pos_;
        return fail_here("control character (\\u0000-\\u001F) found while parsing a string");
    }
}

Parsed<std::string_view> Reader::read_string() {
    take();
    OMB_JSON_TRY(scan_string<true>());
    return string_;
}

Parsed<std::uint16_t> Reader::read_hex4() {
    if (text_.size() - pos_ < 4) {
        pos_ = text_.size();
        return fail_here(std::string(eof_in_string));
    }
    int value = 0;
    bool valid = true;
    for (int i = 0; i < 4; ++i) {
        const int digit = encoding::hex_digit_value(text_[pos_ + static_cast<std::size_t>(i)]);
        valid = valid && digit >= 0;
        value = value * 16 + std::max(digit, 0);
    }
    pos_ += 4;
    if (!valid) return fail_here("invalid escape");
    return static_cast<std::uint16_t>(value);
}

Status Reader::read_escape() {
    if (pos_ == text_.size()) return fail_here(std::string(eof_in_string));
    switch (text_[pos_++]) {
        case '"': scratch_ += '"'; return {};
        case '\\': scratch_ += '\\'; return {};
        case '/': scratch_ += '/'; return {};
        case 'b': scratch_ += '\b'; return {};
        case 'f': scratch_ += '\f'; return {};
        case 'n': scratch_ += '\n'; return {};
        case 'r': scratch_ += '\r'; return {};
        case 't': scratch_ += '\t'; return {};
        case 'u': return read_unicode_escape();
        default: return fail_here("invalid escape");
    }
}

// A text must hold Unicode scalar values only, so UTF-16 surrogates have to come in pairs.
Status Reader::read_unicode_escape() {
    const std::uint16_t first = OMB_JSON_TRY(read_hex4());
    if (first >= 0xDC00 && first <= 0xDFFF) return fail_here("lone leading surrogate in hex escape");
    if (first < 0xD800 || first > 0xDBFF) {
        text::append_utf8(scratch_, first);
        return {};
    }
    for (const char expected : {'\\', 'u'}) {
        if (pos_ == text_.size()) return fail_here(std::string(eof_in_string));
        if (text_[pos_++] != expected) return fail_here("unexpected end of hex escape");
    }
    const std::uint16_t second = OMB_JSON_TRY(read_hex4());
    if (second < 0xDC00 || second > 0xDFFF) return fail_here("lone leading surrogate in hex escape");
    text::append_utf8(scratch_, 0x10000 + ((static_cast<std::uint32_t>(first) - 0xD800) << 10) +
                                    (static_cast<std::uint32_t>(second) - 0xDC00));
    return {};
}

// Escapes of a skipped string are checked for form only: whatever they stand for is dropped.
Status Reader::skip_escape() {
    if (pos_ == text_.size()) return fail_here(std::string(eof_in_string));
    switch (text_[pos_++]) {
        case '"':
        case '\\':
        case '/':
        case 'b':
        case 'f':
        case 'n':
        case 'r':
        case 't': return {};
        case 'u': OMB_JSON_TRY(read_hex4()); return {};
        default: return fail_here("invalid escape");
    }
}

Parsed<double> Reader::float_from(std::size_t start) {
    // The user's locale may use a decimal comma; JSON never does.
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
    const std::string written(text_.substr(start, pos_ - start));
    const double value = strtod_l(written.c_str(), nullptr, c_locale);
    if (std::isinf(value)) return fail_here("number out of range");
    return value;
}

Parsed<Number> Reader::read_number() {
    const std::size_t start = pos_;
    const bool negative = text_[pos_] == '-';
    if (negative) take();
    if (pos_ == text_.size()) return fail_here(std::string(eof_in_value));
    const char first = text_[pos_++];
    std::uint64_t magnitude = 0;
    bool floating = false;
    if (first == '0') {
        if (at_digit()) return fail_at_peek("invalid number");
    } else if (first >= '1' && first <= '9') {
        magnitude = static_cast<std::uint64_t>(first - '0');
        constexpr auto max = std::numeric_limits<std::uint64_t>::max();
        for (; at_digit(); ++pos_) {
            const auto digit = static_cast<std::uint64_t>(text_[pos_] - '0');
            // Beyond 64 bits a whole number is read as floating point.
            if (floating || magnitude > (max - digit) / 10) {
                floating = true;
            } else {
                magnitude = magnitude * 10 + digit;
            }
        }
    } else {
        return fail_here("invalid number");
    }
    if (pos_ < text_.size() && text_[pos_] == '.') {
        take();
        if (!at_digit()) return fail_at_peek(pos_ < text_.size() ? "invalid number" : std::string(eof_in_value));
        while (at_digit()) ++pos_;
        floating = true;
    }
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
        take();
        if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) take();
        if (pos_ == text_.size()) return fail_here(std::string(eof_in_value));
        if (!at_digit()) {
            take();
            return fail_here("invalid number");
        }
        while (at_digit()) ++pos_;
        floating = true;
    }
    constexpr std::uint64_t int64_magnitude_limit = std::uint64_t{1} << 63;
    // -0 and negatives below the 64-bit range are floating point too.
    floating = floating || (negative && (magnitude == 0 || magnitude > int64_magnitude_limit));
    Number number;
    if (floating) {
        number.kind = Number::Kind::Float;
        number.float_value = OMB_JSON_TRY(float_from(start));
    } else if (negative) {
        number.kind = Number::Kind::Signed;
        number.signed_value = magnitude == int64_magnitude_limit ? std::numeric_limits<std::int64_t>::min()
                                                                 : -static_cast<std::int64_t>(magnitude);
    } else {
        number.unsigned_value = magnitude;
    }
    return number;
}

// Skipped numbers are checked for form only, never converted, so no size is out of range.
Status Reader::skip_number() {
    if (pos_ < text_.size() && text_[pos_] == '-') take();
    if (pos_ == text_.size()) return fail_here("invalid number");
    const char first = text_[pos_++];
    if (first == '0') {
        if (at_digit()) return fail_at_peek("invalid number");
    } else if (first >= '1' && first <= '9') {
        while (at_digit()) ++pos_;
    } else {
        return fail_here("invalid number");
    }
    if (pos_ < text_.size() && text_[pos_] == '.') {
        take();
        if (!at_digit()) return fail_at_peek("invalid number");
        while (at_digit()) ++pos_;
    }
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
        take();
        if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) take();
        if (pos_ == text_.size()) return fail_here("invalid number");
        if (!at_digit()) {
            take();
            return fail_here("invalid number");
        }
        while (at_digit()) ++pos_;
    }
    return {};
}

Status Reader::skip_member_key() {
    const int c = peek();
    if (c != '"') return fail_at_peek(c == end_of_text ? std::string(eof_in_object) : "key must be a string");
    take();
    OMB_JSON_TRY(scan_string<false>());
    return expect_colon();
}

// An explicit stack of the open containers replaces recursion, so a skipped value may be nested
// as deep as the text allows.
Status Reader::skip_value() {
    skip_stack_.clear();
    for (;;) {
        const int c = peek();
        switch (c) {
            case 'n':
                take();
                OMB_JSON_TRY(expect_literal("ull"));
                break;
            case 't':
                take();
                OMB_JSON_TRY(expect_literal("rue"));
                break;
            case 'f':
                take();
                OMB_JSON_TRY(expect_literal("alse"));
                break;
            case '"':
                take();
                OMB_JSON_TRY(scan_string<false>());
                break;
            case '[':
            case '{': {
                take();
                const char open = static_cast<char>(c);
                const int next = peek();
                if (next == closer_of(open)) {
                    take();
                    break;
                }
                if (next == end_of_text) return fail_at_peek(std::string(open == '[' ? eof_in_list : eof_in_object));
                skip_stack_.push_back(open);
                if (open == '{') OMB_JSON_TRY(skip_member_key());
                continue;
            }
            default:
                if (c == '-' || (c >= '0' && c <= '9')) {
                    OMB_JSON_TRY(skip_number());
                    break;
                }
                return fail_at_peek(c == end_of_text ? std::string(eof_in_value) : "expected value");
        }
        // A value is complete: close the containers it completes, then move to the next member.
        for (;;) {
            if (skip_stack_.empty()) return {};
            const char open = skip_stack_.back();
            const int next = peek();
            if (next == ',') {
                take();
                if (open == '{') OMB_JSON_TRY(skip_member_key());
                break;
            }
            if (next == closer_of(open)) {
                take();
                skip_stack_.pop_back();
                continue;
            }
            if (next == end_of_text) return fail_at_peek(std::string(open == '[' ? eof_in_list : eof_in_object));
            return fail_at_peek(open == '[' ? "expected `,` or `]`" : "expected `,` or `}`");
        }
    }
}

Failure Reader::wrong_type(std::string_view expected) {
    std::string found;
    switch (const int c = peek()) {
        case 'n':
        case 't':
        case 'f': {
            take();
            const std::string_view rest = c == 'n' ? "ull" : c == 't' ? "rue" : "alse";
            if (auto literal = expect_literal(rest); !literal) return std::move(literal).error();
            found = c == 'n' ? "null" : c == 't' ? "boolean `true`" : "boolean `false`";
            break;
        }
        case '"': {
            const auto text = read_string();
            if (!text) return text.error();
            found = "string " + quoted(*text);
            break;
        }
        case '[': found = "sequence"; break;
        case '{': found = "map"; break;
        default: {
            if (c != '-' && (c < '0' || c > '9')) {
                return fail_at_peek(c == end_of_text ? std::string(eof_in_value) : "expected value").error();
            }
            const auto number = read_number();
            if (!number) return number.error();
            found = describe(*number);
        }
    }
    return Failure{"invalid type: " + found + ", expected " + std::string(expected), pos_};
}

Status Reader::enter_nested() {
    if (--remaining_depth_ == 0) return fail_at_peek("recursion limit exceeded");
    return {};
}

Parsed<bool> Reader::next_key(bool& first) {
    int c = peek();
    if (c == '}') return false;
    if (c == ',' && !first) {
        take();
        c = peek();
    } else if (c == end_of_text) {
        return fail_at_peek(std::string(eof_in_object));
    } else if (first) {
        first = false;
    } else {
        return fail_at_peek("expected `,` or `}`");
    }
    if (c == '"') return true;
    if (c == '}') return fail_at_peek("trailing comma");
    if (c == end_of_text) return fail_at_peek(std::string(eof_in_value));
    return fail_at_peek("key must be a string");
}

Status Reader::expect_colon() {
    const int c = peek();
    if (c == ':') {
        take();
        return {};
    }
    return fail_at_peek(c == end_of_text ? std::string(eof_in_object) : "expected `:`");
}

Parsed<bool> Reader::next_element(bool& first) {
    const int c = peek();
    if (c == end_of_text) return fail_at_peek(std::string(eof_in_list));
    if (c == ']') return false;
    if (first) {
        first = false;
        return true;
    }
    if (c != ',') return fail_at_peek("expected `,` or `]`");
    take();
    const int next = peek();
    if (next == ']') return fail_at_peek("trailing comma");
    if (next == end_of_text) return fail_at_peek(std::string(eof_in_value));
    return true;
}

Status Reader::end_object() {
    const int c = peek();
    if (c == '}') {
        take();
        return {};
    }
    if (c == ',') return fail_at_peek("trailing comma");
    return fail_at_peek(c == end_of_text ? std::string(eof_in_object) : "trailing characters");
}

Status Reader::end_array() {
    int c = peek();
    if (c == ']') {
        take();
        return {};
    }
    if (c == end_of_text) return fail_at_peek(std::string(eof_in_list));
    if (c == ',') {
        take();
        c = peek();
        return fail_at_peek(c == ']' ? "trailing comma" : "trailing characters");
    }
    return fail_at_peek("trailing characters");
}

Status Reader::end_of_document() {
    if (peek() != end_of_text) return fail_at_peek("trailing characters");
    return {};
}

}  // namespace ombrivale::json
