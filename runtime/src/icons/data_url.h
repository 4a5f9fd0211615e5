#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// data: URLs as the renderer reads them: a document with no base address can load nothing else.
namespace ombrivale::runtime::icons {

// `reference` as a URL parser reads it: leading and trailing control characters and spaces
// trimmed, and every tab, line feed and carriage return removed wherever it is.
std::string url_text(std::string_view reference);

// Whether `reference` names a data: URL once read as a URL (the scheme in any case).
bool is_data_url(std::string_view reference);

// How often "data:" appears in `text`, in any case.
std::size_t data_schemes_in(std::string_view text);

struct DataUrl {
    std::string media_type;  // in lower case
    std::string bytes;
    bool operator==(const DataUrl&) const = default;
};

// The media type and the bytes of the data: URL `reference` names, when it has the one form whose
// decoding leaves no doubt: "data:", a media type of the form type/subtype and nothing else, an
// optional ";base64", a comma, then the data, percent-decoded and, with ";base64", base64-decoded
// (spaces and line breaks in it skipped, the padding optional). None for anything else: a media type
// with parameters or none at all (the renderer then guesses the format from the bytes), a fragment,
// base64 that does not decode.
std::optional<DataUrl> decode_data_url(std::string_view reference);

}  // namespace ombrivale::runtime::icons
