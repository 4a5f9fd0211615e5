#include "icons/css_references.h"

#include <cstddef>
#include <cstdint>
#include <utility>

#include "encoding/percent.h"
#include "text/ascii.h"
#include "text/utf8.h"

namespace ombrivale::runtime::icons {

namespace {

constexpr int end_of_input = -1;

bool is_newline(int c) { return c == '\n' || c == '\r' || c == '\f'; }
bool is_whitespace(int c) { return c == ' ' || c == '\t' || is_newline(c); }
bool is_digit(int c) { return c >= '0' && c <= '9'; }
bool is_hex(int c) { return encoding::hex_digit_value(c) >= 0; }
// A NUL stands for U+FFFD, as every byte of a character beyond ASCII stands for itself.
bool is_name_start(int c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == 0 || c >= 0x80;
}
bool is_name(int c) { return is_name_start(c) || is_digit(c) || c == '-'; }
bool is_non_printable(int c) { return (c >= 1 && c <= 0x08) || c == 0x0B || (c >= 0x0E && c <= 0x1F) || c == 0x7F; }

constexpr std::uint32_t replacement = 0xFFFD;

// The CSS syntax's tokenizer, as far as it decides where strings, url() tokens and comments begin
// and end: names, numbers, hashes and at-keywords are read only so that none of their characters
// is taken for the start of one.
class Tokenizer {
public:
    explicit Tokenizer(std::string_view css) : css_(css) {}

    std::vector<std::string> references() && {
        while (at_ < css_.size()) token();
        return std::move(found_);
    }

    // Every escape resolved, with nothing else known of the text.
    std::string unescaped() && {
        std::string out;
        while (at_ < css_.size()) {
            if (peek() == '\\' && is_newline(peek(1))) {
                skip_newline(1);
            } else if (peek() == '\\') {
                ++at_;
                escape(out);
            } else {
                out += css_[at_++];
            }
        }
        std::erase_if(out, [](char c) { return c == '\t' || c == '\n' || c == '\r'; });
        return out;
    }

private:
    int peek(std::size_t ahead = 0) const {
        return at_ + ahead < css_.size() ? static_cast<unsigned char>(css_[at_ + ahead]) : end_of_input;
    }

    // A line break after `ahead` characters, CR LF as one.
    void skip_newline(std::size_t ahead) { at_ += ahead + (peek(ahead) == '\r' && peek(ahead + 1) == '\n' ? 2 : 1); }

    bool valid_escape(std::size_t ahead) const { return peek(ahead) == '\\' && !is_newline(peek(ahead + 1)); }

    bool starts_name(std::size_t ahead) const {
        const int c = peek(ahead);
        if (c == '-') return is_name_start(peek(ahead + 1)) || peek(ahead + 1) == '-' || valid_escape(ahead + 1);
        if (c == '\\') return valid_escape(ahead);
        return is_name_start(c);
    }

    bool starts_number() const {
        std::size_t ahead = peek() == '+' || peek() == '-' ? 1 : 0;
        if (is_digit(peek(ahead))) return true;
        return peek(ahead) == '.' && is_digit(peek(ahead + 1));
    }

    // After the backslash: up to six hex digits and one white space after them, or any one character.
    void escape(std::string& out) {
        if (at_ == css_.size()) {
            text::append_utf8(out, replacement);
            return;
        }
        if (is_hex(peek())) {
            std::uint32_t value = 0;
            for (int digits = 0; digits < 6 && is_hex(peek()); ++digits, ++at_)
                value = value * 16 + static_cast<std::uint32_t>(encoding::hex_digit_value(peek()));
            if (is_whitespace(peek())) skip_newline_or_space();
            const bool valid = value != 0 && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
            text::append_utf8(out, valid ? value : replacement);
            return;
        }
        append_character(out);
    }

    void skip_newline_or_space() {
        if (is_newline(peek()))
            skip_newline(0);
        else
            ++at_;
    }

    // One character, every byte of it.
    void append_character(std::string& out) {
        if (peek() == 0) {
            text::append_utf8(out, replacement);
            ++at_;
            return;
        }
        out += css_[at_++];
        while (at_ < css_.size() && (static_cast<unsigned char>(css_[at_]) & 0xC0) == 0x80) out += css_[at_++];
    }

    std::string name() {
        std::string value;
        for (;;) {
            if (is_name(peek())) {
                append_character(value);
            } else if (valid_escape(0)) {
                ++at_;
                escape(value);
            } else {
                return value;
            }
        }
    }

    void comment() {
        const std::size_t close = css_.find("*/", at_ + 2);
        at_ = close == std::string_view::npos ? css_.size() : close + 2;
    }

    // Up to the same quote; an escaped line break continues the string, a bare one ends it.
    void string() {
        const int quote = peek();
        ++at_;
        std::string value;
        for (;;) {
            const int c = peek();
            if (c == end_of_input || is_newline(c)) break;
            if (c == quote) {
                ++at_;
                break;
            }
            if (c == '\\' && is_newline(peek(1))) {
                skip_newline(1);
            } else if (c == '\\') {
                ++at_;
                if (at_ < css_.size()) escape(value);
            } else {
                append_character(value);
            }
        }
        found_.push_back(std::move(value));
    }

    // After "url(" and white space: up to ")", with white space only before it.
    void url() {
        std::string value;
        for (;;) {
            const int c = peek();
            if (c == end_of_input) break;
            if (c == ')') {
                ++at_;
                break;
            }
            if (is_whitespace(c)) {
                while (is_whitespace(peek())) ++at_;
                if (peek() == ')' || peek() == end_of_input) continue;
                spoiled_url();
                break;
            }
            if (c == '"' || c == '\'' || c == '(' || is_non_printable(c)) {
                spoiled_url();
                break;
            }
            if (c == '\\') {
                if (!valid_escape(0)) {
                    spoiled_url();
                    break;
                }
                ++at_;
                escape(value);
            } else {
                append_character(value);
            }
        }
        found_.push_back(std::move(value));
    }

    // What is left of a url() that cannot be one, up to its ")"; an escape never closes it.
    void spoiled_url() {
        while (at_ < css_.size() && peek() != ')') {
            if (valid_escape(0)) {
                ++at_;
                std::string ignored;
                escape(ignored);
            } else {
                ++at_;
            }
        }
        if (at_ < css_.size()) ++at_;
    }

    // A name, and after it a function's "(" or a url() token.
    void ident_like() {
        const std::string value = name();
        if (peek() != '(') return;
        ++at_;
        if (!text::equal_ignoring_ascii_case(value, "url")) return;
        while (is_whitespace(peek())) ++at_;
        if (peek() == '"' || peek() == '\'') return;  // url("..."): a function with a string in it
        url();
    }

    // A number, then a unit or a percent sign.
    void numeric() {
        if (peek() == '+' || peek() == '-') ++at_;
        while (is_digit(peek())) ++at_;
        if (peek() == '.' && is_digit(peek(1))) {
            ++at_;
            while (is_digit(peek())) ++at_;
        }
        const bool exponent = (peek() == 'e' || peek() == 'E') &&
                              (is_digit(peek(1)) || ((peek(1) == '+' || peek(1) == '-') && is_digit(peek(2))));
        if (exponent) {
            at_ += is_digit(peek(1)) ? 1 : 2;
            while (is_digit(peek())) ++at_;
        }
        if (peek() == '%')
            ++at_;
        else if (starts_name(0))
            name();
    }

    void token() {
        const int c = peek();
        if (c == '/' && peek(1) == '*') {
            comment();
        } else if (c == '"' || c == '\'') {
            string();
        } else if (c == '#' && (is_name(peek(1)) || valid_escape(1))) {
            ++at_;
            name();
        } else if (c == '@' && starts_name(1)) {
            ++at_;
            name();
        } else if (c == '-' && peek(1) == '-' && peek(2) == '>') {
            at_ += 3;
        } else if (c == '<' && css_.substr(at_).starts_with("<!--")) {
            at_ += 4;
        } else if ((c == '+' || c == '-' || c == '.' || is_digit(c)) && starts_number()) {
            numeric();
        } else if (starts_name(0)) {
            ident_like();
        } else {
            ++at_;  // white space, punctuation, a bracket, or a character that stands alone
        }
    }

    std::string_view css_;
    std::size_t at_ = 0;
    std::vector<std::string> found_;
};

}  // namespace

std::vector<std::string> css_references(std::string_view css) { return Tokenizer(css).references(); }

std::string css_unescaped(std::string_view css) { return Tokenizer(css).unescaped(); }

}  // namespace ombrivale::runtime::icons
