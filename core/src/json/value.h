#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>

#include <nlohmann/json.hpp>

#include "error/error.h"
#include "json/record.h"

// Records read from a JSON value that was already parsed (the answer of a write, which is parsed
// before anyone knows what it holds), with the same field tables as the text readers:
//
//   Status read_value(const json::Value& in, Workspace& out) { return json::read_record(in, out, workspace_fields); }
//
// The value has no text left, so failures carry no position; a key repeated in the text kept its
// last value, so "duplicate field" cannot happen. Two forms are refused in words of their own: an
// enum that is neither a string nor an object ("invalid type: ..., expected string or map") or an
// object without exactly one key ("invalid value: map, expected map with a single key"), and an
// array longer than its record ("invalid length N, expected fewer elements in array").
namespace ombrivale::json {

using Value = nlohmann::ordered_json;

// "invalid type: null, expected a string": the value described as the text reader describes it.
std::string wrong_type(const Value& found, std::string_view expected);

Status read_value(const Value& in, std::string& out);

// null gives absent; any other value is read as `T`.
template <class T>
Status read_value(const Value& in, std::optional<T>& out) {
    if (in.is_null()) {
        out.reset();
        return {};
    }
    return read_value(in, out.emplace());
}

// The position in `texts` of the variant read.
Parsed<std::size_t> read_variant_index(const Value& in, std::span<const std::string_view> texts);

template <class Enum, std::size_t count>
Status read_variant(const Value& in, Enum& out, const std::array<std::string_view, count>& texts) {
    out = static_cast<Enum>(OMB_JSON_TRY(read_variant_index(in, texts)));
    return {};
}

namespace detail {

template <class Record, class... Members>
Status read_value_members(const Value& in, Record& out, const RecordDescription<Record, Members...>& description) {
    std::array<bool, sizeof...(Members)> seen{};
    for (auto member = in.begin(); member != in.end(); ++member) {
        const std::size_t index = index_of(description, member.key());
        if (index == seen.size()) continue;
        seen[index] = true;
        Status status;
        with_field(description, index, [&](const auto& field) { status = read_value(*member, out.*field.member); });
        OMB_JSON_TRY(status);
    }
    return check_missing(description, seen);
}

template <class Record, class Member, class... Members>
Status read_value_element(const Value& in, Record& out, const Field<Record, Member>& field, std::size_t position,
                          const RecordDescription<Record, Members...>& description) {
    if (position < in.size()) return read_value(in[position], out.*field.member);
    if (field.defaulted) return {};
    return short_array(position, description);
}

template <class Record, class... Members>
Status read_value_elements(const Value& in, Record& out, const RecordDescription<Record, Members...>& description) {
    Status status;
    std::size_t position = 0;
    std::apply(
        [&](const auto&... field) {
            (void)((status = read_value_element(in, out, field, position++, description)) && ...);
        },
        description.fields);
    if (!status) return status;
    if (in.size() > sizeof...(Members))
        return failure("invalid length " + std::to_string(in.size()) + ", expected fewer elements in array");
    return {};
}

}  // namespace detail

template <class Record, class... Members>
Status read_record(const Value& in, Record& out, const RecordDescription<Record, Members...>& description) {
    out = Record{};
    if (in.is_object()) return detail::read_value_members(in, out, description);
    if (in.is_array()) return detail::read_value_elements(in, out, description);
    return failure(wrong_type(in, "struct " + std::string(description.name)));
}

// A `T` read from a parsed value; a failure is the reader's bare message.
template <class T>
Result<T> read_parsed(const Value& value) {
    T out{};
    Status status = read_value(value, out);
    if (!status) return fail(std::move(status.error().message));
    return out;
}

}  // namespace ombrivale::json
