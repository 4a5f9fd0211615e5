#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <utility>

// A forward-only reader over JSON text, the ground the typed records are read on. Its messages
// and the line and column it reports them at are part of the system's behaviour (they reach users
// and logs as text), so each one is produced at one precise point of the reading.
namespace ombrivale::json {

// Why reading stopped, and how many bytes of the text had been taken by then.
struct Failure {
    static constexpr std::size_t unplaced = static_cast<std::size_t>(-1);

    std::string message;
    // Bytes consumed; `unplaced` while a record still has to decide where its own failure sits.
    std::size_t offset = unplaced;
};

using Status = std::expected<void, Failure>;
template <class T>
using Parsed = std::expected<T, Failure>;

namespace detail {
template <class T>
T value_of(Parsed<T>&& parsed) {
    return std::move(*parsed);
}
inline void value_of(Status&&) {}
}  // namespace detail

inline std::unexpected<Failure> failure(std::string message, std::size_t offset = Failure::unplaced) {
    return std::unexpected(Failure{std::move(message), offset});
}

// A JSON number as written: a whole number that fits 64 bits keeps its exact value; anything with a
// fraction, an exponent, -0 or a magnitude beyond 64 bits is floating point.
struct Number {
    enum class Kind { Unsigned, Signed, Float };
    Kind kind = Kind::Unsigned;
    std::uint64_t unsigned_value = 0;
    std::int64_t signed_value = 0;
    double float_value = 0;
};

// "integer `5`", "integer `-5`", "floating point `2.0`": the number as failure messages show it.
std::string describe(const Number& number);

// A text that was read, as failure messages show it: quotes, backslashes and control characters
// escaped ("\n", "\u{9b}"), so that a peer's text cannot break the message's line.
std::string escaped(std::string_view text);

// "msg at line L column C": lines count from 1, the column is the number of bytes taken on the
// failing line (0 before its first byte).
std::string located(std::string_view text, const Failure& failure);

class Reader {
public:
    static constexpr int end_of_text = -1;

    explicit Reader(std::string_view text) : text_(text) {}

    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // Skips white space and shows the next byte without taking it; `end_of_text` at the end.
    int peek();
    // Takes the byte that `peek` showed.
    void take() { ++pos_; }
    std::size_t offset() const { return pos_; }
    // Bytes not taken yet.
    std::size_t remaining() const { return text_.size() - pos_; }
    // The text taken since `start`, an earlier `offset()`.
    std::string_view taken_since(std::size_t start) const { return text_.substr(start, pos_ - start); }

    // A failure placed after the bytes taken so far.
    std::unexpected<Failure> fail_here(std::string message) const { return failure(std::move(message), pos_); }
    // A failure placed after the byte that `peek` showed (the end of the text when there is none).
    std::unexpected<Failure> fail_at_peek(std::string message) const;
    // Gives an unplaced failure its place: where reading stands now.
    void place(Failure& failure) const;

    // The rest of a literal whose first letter was taken ("ull" after "n").
    Status expect_literal(std::string_view rest);
    // A string whose opening quote `peek` showed, decoded. The view lives until the next string is read.
    Parsed<std::string_view> read_string();
    // A number whose first byte ('-' or a digit) `peek` showed.
    Parsed<Number> read_number();
    // Reads past one well-formed value of any kind and depth, keeping nothing; no recursion.
    Status skip_value();

    // The failure for a value of the wrong kind: the value `peek` showed is read to describe it
    // ("invalid type: null, expected a string"), unless it is itself malformed.
    Failure wrong_type(std::string_view expected);

    // Nesting guard for records, lists and maps, taken before their opening bracket.
    Status enter_nested();
    void leave_nested() { ++remaining_depth_; }

    // Steps through an object: true with `peek` at the next key's quote, false at the closing brace.
    Parsed<bool> next_key(bool& first);
    Status expect_colon();
    // Steps through an array: true before the next element, false at the closing bracket.
    Parsed<bool> next_element(bool& first);
    // Closes an object or an array whose members have been read.
    Status end_object();
    Status end_array();
    // Only white space may follow the top-level value.
    Status end_of_document();

private:
    template <bool keep>
    Status scan_string();
    Status read_escape();
    Status read_unicode_escape();
    Parsed<std::uint16_t> read_hex4();
    Status skip_escape();
    Status skip_number();
    Status skip_member_key();
    Parsed<double> float_from(std::size_t start);
    bool at_digit() const;

    std::string_view text_;
    std::size_t pos_ = 0;
    // The last string read: a view of the text, or of `scratch_` when it held escapes.
    std::string_view string_;
    // The decoded text of the last string that held escapes.
    std::string scratch_;
    // Open containers of a skipped value; its depth is bounded by the text only.
    std::string skip_stack_;
    // Records and lists nested this deep fail; the top-level value is the first level.
    int remaining_depth_ = 128;
};

}  // namespace ombrivale::json

// Unwraps a `Parsed` (or checks a `Status`) inside a function that returns one, passing a failure
// on unchanged; a statement expression keeps the many steps of a read flat.
#define OMB_JSON_TRY(expr)                                                            \
    ({                                                                                \
        auto&& omb_json_try_ = (expr);                                                \
        if (!omb_json_try_) return std::unexpected(std::move(omb_json_try_).error()); \
        ::ombrivale::json::detail::value_of(std::move(omb_json_try_));                \
    })
