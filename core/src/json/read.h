#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/reader.h"

// Typed values read from JSON text. Every type that can be read has a `read_json(Reader&, T&)`
// found by argument-dependent lookup: the ones below for plain values and containers, and one
// beside each record (built with json/record.h) and each enum (json/variant.h).
namespace ombrivale::json {

Status read_json(Reader& in, std::string& out);
Status read_json(Reader& in, bool& out);
Status read_json(Reader& in, std::int64_t& out);
Status read_json(Reader& in, std::uint64_t& out);

// null gives absent; any other value is read as `T`.
template <class T>
Status read_json(Reader& in, std::optional<T>& out);
// An array, its elements in order.
template <class T>
Status read_json(Reader& in, std::vector<T>& out);
// An object; a member whose key comes again replaces the earlier one.
template <class T>
Status read_json(Reader& in, std::map<std::string, T>& out);

namespace detail {

// Reads the container whose opening `open` ('[' or '{') `peek` shows. A failure that `body` leaves
// unplaced (a missing or repeated field, a short array) is placed after the container's end has
// been looked for: a missing field is reported just after the closing brace.
template <class Body>
Status read_nested(Reader& in, char open, Body&& body) {
    OMB_JSON_TRY(in.enter_nested());
    in.take();
    Status read = body();
    in.leave_nested();
    Status closed = open == '[' ? in.end_array() : in.end_object();
    if (!read) {
        in.place(read.error());
        return read;
    }
    return closed;
}

// A long list grown one element at a time is copied over and over: once the first element is in,
// the rest of the text tells about how many more can follow. The guess never reserves more than
// four times the bytes left, so a short first element before a long text costs little.
template <class T>
void reserve_like_first(std::vector<T>& out, std::size_t first_length, std::size_t rest_length) {
    const std::size_t per_element = std::max(first_length, sizeof(T) / 4 + 1);
    out.reserve(out.size() + rest_length / per_element);
}

template <class Body>
Status read_container(Reader& in, char open, std::string_view expected, Body&& body) {
    if (in.peek() != open) return std::unexpected(in.wrong_type(expected));
    return read_nested(in, open, std::forward<Body>(body));
}

}  // namespace detail

template <class T>
Status read_json(Reader& in, std::optional<T>& out) {
    if (in.peek() == 'n') {
        in.take();
        out.reset();
        return in.expect_literal("ull");
    }
    OMB_JSON_TRY(read_json(in, out.emplace()));
    return {};
}

template <class T>
Status read_json(Reader& in, std::vector<T>& out) {
    out.clear();
    return detail::read_container(in, '[', "a sequence", [&]() -> Status {
        bool first = true;
        while (OMB_JSON_TRY(in.next_element(first))) {
            const std::size_t start = in.offset();
            OMB_JSON_TRY(read_json(in, out.emplace_back()));
            if (out.size() == 1) detail::reserve_like_first(out, in.offset() - start, in.remaining());
        }
        return {};
    });
}

template <class T>
Status read_json(Reader& in, std::map<std::string, T>& out) {
    out.clear();
    return detail::read_container(in, '{', "a map", [&]() -> Status {
        bool first = true;
        while (OMB_JSON_TRY(in.next_key(first))) {
            std::string key(OMB_JSON_TRY(in.read_string()));
            OMB_JSON_TRY(in.expect_colon());
            T value{};
            OMB_JSON_TRY(read_json(in, value));
            out.insert_or_assign(std::move(key), std::move(value));
        }
        return {};
    });
}

}  // namespace ombrivale::json
