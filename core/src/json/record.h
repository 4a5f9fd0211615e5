#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "json/read.h"

// Records described as a table of fields, read from a JSON object or, field by field in table
// order, from a JSON array:
//
//   constexpr auto workspace_fields = json::record("Workspace",
//       json::field("alias", &Workspace::alias),
//       json::field("name", &Workspace::name),          // std::optional: missing or null is absent
//       json::field("workspaceProvisioned", &Workspace::workspace_provisioned));
//   Status read_json(json::Reader& in, Workspace& out) { return json::read_record(in, out, workspace_fields); }
//
// A field is required unless it is optional (a missing key is absent) or marked `json::defaulted`:
// a missing key, or an array that ends before it, leaves the member as the record's default
// initialiser made it. An optional field that is not marked must still be present in an array.
namespace ombrivale::json {

struct Defaulted {};
inline constexpr Defaulted defaulted{};

template <class Record, class Member>
struct Field {
    std::string_view key;
    Member Record::*member;
    bool defaulted;
};

template <class Record, class Member>
constexpr Field<Record, Member> field(std::string_view key, Member Record::*member) {
    return {key, member, false};
}
template <class Record, class Member>
constexpr Field<Record, Member> field(std::string_view key, Member Record::*member, Defaulted) {
    return {key, member, true};
}

template <class Record, class... Members>
struct RecordDescription {
    // The type name that failure messages show ("struct Workspace").
    std::string_view name;
    std::tuple<Field<Record, Members>...> fields;
};

template <class Record, class... Members>
constexpr RecordDescription<Record, Members...> record(std::string_view name, Field<Record, Members>... fields) {
    return {name, {fields...}};
}

namespace detail {

template <class T>
inline constexpr bool is_optional = false;
template <class T>
inline constexpr bool is_optional<std::optional<T>> = true;

template <class Record, class Member>
constexpr bool may_be_missing(const Field<Record, Member>& field) {
    return field.defaulted || is_optional<Member>;
}

template <class Record, class... Members>
std::size_t index_of(const RecordDescription<Record, Members...>& description, std::string_view key) {
    std::size_t index = 0;
    std::apply([&](const auto&... field) { (void)((field.key != key && ++index) && ...); }, description.fields);
    return index;
}

// Calls `visit` with the field at `index` of the table.
template <class Record, class... Members, class Visit>
void with_field(const RecordDescription<Record, Members...>& description, std::size_t index, Visit&& visit) {
    std::size_t i = 0;
    std::apply([&](const auto&... field) { ((i++ == index ? (void)visit(field) : void()), ...); }, description.fields);
}

template <class Record, class... Members>
Status read_field(Reader& in, Record& out, const RecordDescription<Record, Members...>& description,
                  std::size_t index) {
    Status status;
    with_field(description, index, [&](const auto& field) { status = read_json(in, out.*field.member); });
    return status;
}

// "missing field `key`" for the first field in table order that was not seen and may not be missing.
template <class Record, class... Members>
Status check_missing(const RecordDescription<Record, Members...>& description,
                     const std::array<bool, sizeof...(Members)>& seen) {
    std::optional<std::string_view> missing;
    std::size_t i = 0;
    std::apply(
        [&](const auto&... field) {
            ((!missing && !seen[i] && !may_be_missing(field) ? (void)(missing = field.key) : void(), ++i), ...);
        },
        description.fields);
    if (missing) return failure("missing field `" + std::string(*missing) + "`");
    return {};
}

// Keys are compared after decoding; unknown keys are skipped whatever they hold.
template <class Record, class... Members>
Status read_members(Reader& in, Record& out, const RecordDescription<Record, Members...>& description) {
    std::array<bool, sizeof...(Members)> seen{};
    bool first = true;
    while (OMB_JSON_TRY(in.next_key(first))) {
        const std::string_view key = OMB_JSON_TRY(in.read_string());
        const std::size_t index = index_of(description, key);
        if (index == seen.size()) {
            OMB_JSON_TRY(in.expect_colon());
            OMB_JSON_TRY(in.skip_value());
            continue;
        }
        if (seen[index]) return failure("duplicate field `" + std::string(key) + "`");
        seen[index] = true;
        OMB_JSON_TRY(in.expect_colon());
        OMB_JSON_TRY(read_field(in, out, description, index));
    }
    return check_missing(description, seen);
}

template <class Record, class... Members>
std::string array_text(const RecordDescription<Record, Members...>& description) {
    constexpr std::size_t count = sizeof...(Members);
    return "struct " + std::string(description.name) + " with " + std::to_string(count) +
           (count == 1 ? " element" : " elements");
}

// An array that ended at `position`, before a field that may not be left off.
template <class Record, class... Members>
std::unexpected<Failure> short_array(std::size_t position, const RecordDescription<Record, Members...>& description) {
    return failure("invalid length " + std::to_string(position) + ", expected " + array_text(description));
}

template <class Record, class Member, class... Members>
Status read_element(Reader& in, Record& out, const Field<Record, Member>& field, bool& first, std::size_t position,
                    const RecordDescription<Record, Members...>& description) {
    if (OMB_JSON_TRY(in.next_element(first))) return read_json(in, out.*field.member);
    if (field.defaulted) return {};
    return short_array(position, description);
}

// Elements are the fields in table order; what follows the last field is the array's end's concern.
template <class Record, class... Members>
Status read_elements(Reader& in, Record& out, const RecordDescription<Record, Members...>& description) {
    Status status;
    bool first = true;
    std::size_t position = 0;
    std::apply(
        [&](const auto&... field) {
            (void)((status = read_element(in, out, field, first, position++, description)) && ...);
        },
        description.fields);
    return status;
}

}  // namespace detail

template <class Record, class... Members>
Status read_record(Reader& in, Record& out, const RecordDescription<Record, Members...>& description) {
    out = Record{};
    const int c = in.peek();
    if (c == '{') return detail::read_nested(in, '{', [&] { return detail::read_members(in, out, description); });
    if (c == '[') return detail::read_nested(in, '[', [&] { return detail::read_elements(in, out, description); });
    return std::unexpected(in.wrong_type("struct " + std::string(description.name)));
}

}  // namespace ombrivale::json
