#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "json/reader.h"

// Enums read from JSON: a string that is exactly one of the enum's texts (byte for byte), or an
// object whose only key is such a text and whose value is null. Anything else names no variant.
namespace ombrivale::json {

// The position in `texts` of the variant read.
Parsed<std::size_t> read_variant_index(Reader& in, std::span<const std::string_view> texts);

// `texts` lists the enum's texts in the order of its values, the first for the value 0.
template <class Enum, std::size_t count>
Status read_variant(Reader& in, Enum& out, const std::array<std::string_view, count>& texts) {
    out = static_cast<Enum>(OMB_JSON_TRY(read_variant_index(in, texts)));
    return {};
}

}  // namespace ombrivale::json
