#include "json/value.h"

#include "json/reader.h"
#include "json/variant.h"

namespace ombrivale::json {

namespace {

std::string text_of(const Value& scalar) { return scalar.dump(-1, ' ', false, Value::error_handler_t::replace); }

// The text reader matches the name, so that both sources word an unknown variant alike.
Parsed<std::size_t> variant_named(const std::string& name, std::span<const std::string_view> texts) {
    const std::string text = text_of(Value(name));
    Reader in(text);
    return read_variant_index(in, texts);
}

}  // namespace

std::string wrong_type(const Value& found, std::string_view expected) {
    // A container is described by its kind alone; a scalar goes through the text reader, so that
    // both sources describe it alike.
    const std::string text = found.is_object() ? "{}" : found.is_array() ? "[]" : text_of(found);
    Reader in(text);
    return in.wrong_type(expected).message;
}

Status read_value(const Value& in, std::string& out) {
    if (!in.is_string()) return failure(wrong_type(in, "a string"));
    out = in.get_ref<const std::string&>();
    return {};
}

Parsed<std::size_t> read_variant_index(const Value& in, std::span<const std::string_view> texts) {
    if (in.is_string()) return variant_named(in.get_ref<const std::string&>(), texts);
    if (!in.is_object()) return failure(wrong_type(in, "string or map"));
    if (in.size() != 1) return failure("invalid value: map, expected map with a single key");
    const auto only = in.begin();
    const std::size_t index = OMB_JSON_TRY(variant_named(only.key(), texts));
    if (!only->is_null()) return failure(wrong_type(*only, "unit"));
    return index;
}

}  // namespace ombrivale::json
