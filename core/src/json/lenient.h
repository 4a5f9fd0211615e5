#pragma once

#include <string>
#include <string_view>
#include <tuple>

#include "json/read.h"
#include "json/record.h"

// Records read leniently, for the files this system keeps for itself and must always be able to
// open again: the text must still be well-formed JSON, but a value of the wrong kind gives its field
// the record's default instead of failing the read, anything other than an object gives every field
// its default, and a key that comes twice keeps its last value, as a plain JSON value would.
//
//   constexpr auto preferences_fields = json::lenient_record(
//       json::word_field("theme", &Preferences::theme, theme_from_text),
//       json::field("retina_default", &Preferences::retina_default));
//   Status read_json(json::Reader& in, Preferences& out) { return json::read_lenient_record(in, out,
//   preferences_fields); }
namespace ombrivale::json {

// A field kept as a word: a JSON string that `from_text` turns into the member, whatever the text.
template <class Record, class Member>
struct WordField {
    std::string_view key;
    Member Record::*member;
    Member (*from_text)(std::string_view);
};

template <class Record, class Member>
constexpr WordField<Record, Member> word_field(std::string_view key, Member Record::*member,
                                               Member (*from_text)(std::string_view)) {
    return {key, member, from_text};
}

// Its fields are `json::field`s (the member's own `read_json`) and `json::word_field`s.
template <class... Fields>
struct LenientRecord {
    std::tuple<Fields...> fields;
};

template <class... Fields>
constexpr LenientRecord<Fields...> lenient_record(Fields... fields) {
    return {{fields...}};
}

namespace detail {

// `text` is one well-formed value already, so a failure here can only mean a value of another kind.
template <class T>
bool read_value_text(std::string_view text, T& out) {
    Reader in(text);
    return read_json(in, out).has_value();
}

template <class Record, class Member>
void read_leniently(std::string_view value, Record& out, const Field<Record, Member>& field) {
    Member read{};
    out.*field.member = read_value_text(value, read) ? std::move(read) : Record{}.*field.member;
}

template <class Record, class Member>
void read_leniently(std::string_view value, Record& out, const WordField<Record, Member>& field) {
    std::string text;
    out.*field.member = read_value_text(value, text) ? field.from_text(text) : Record{}.*field.member;
}

template <class Record, class... Fields>
Status read_lenient_members(Reader& in, Record& out, const LenientRecord<Fields...>& description) {
    bool first = true;
    while (OMB_JSON_TRY(in.next_key(first))) {
        const std::string key(OMB_JSON_TRY(in.read_string()));
        OMB_JSON_TRY(in.expect_colon());
        in.peek();  // past the white space, so that the value's text starts at the value
        const std::size_t start = in.offset();
        OMB_JSON_TRY(in.skip_value());
        const std::string_view value = in.taken_since(start);
        std::apply(
            [&](const auto&... field) { ((field.key == key ? read_leniently(value, out, field) : void()), ...); },
            description.fields);
    }
    return {};
}

}  // namespace detail

// Fails only where the text is not well-formed JSON.
template <class Record, class... Fields>
Status read_lenient_record(Reader& in, Record& out, const LenientRecord<Fields...>& description) {
    out = Record{};
    if (in.peek() != '{') return in.skip_value();
    return detail::read_nested(in, '{', [&] { return detail::read_lenient_members(in, out, description); });
}

}  // namespace ombrivale::json
