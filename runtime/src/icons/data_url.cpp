/*
 * Reads data: URLs the way a URL parser sees them. url_text trims the reference and drops tabs and
 * line breaks. is_data_url checks the scheme on the raw text by skipping those same characters.
 * decode_data_url takes the trimmed text apart at its first comma: the part before it must be
 * exactly type/subtype, optionally ending in ";base64", and the part after it is percent-decoded,
 * then base64-decoded when so marked. data_schemes_in counts the scheme anywhere in a text, case
 * ignored.
 */
#include "icons/data_url.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

#include "encoding/base64.h"
#include "encoding/percent.h"
#include "text/ascii.h"

namespace ombrivale::runtime::icons {

namespace {

using namespace std::string_view_literals;

constexpr std::string_view scheme = "data:";
constexpr std::string_view base64_suffix = ";base64";

// Every C0 control character and the space, the characters a URL parser trims from both ends.
bool is_control_or_space(char c) { return static_cast<unsigned char>(c) <= 0x20; }
bool is_tab_or_newline(char c) { return c == '\t' || c == '\n' || c == '\r'; }
bool is_ascii_whitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// The characters of an HTTP token, which a media type's type and subtype are made of.
bool is_token_character(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           "!#$%&'*+-.^_`|~"sv.find(c) != std::string_view::npos;
}

bool is_token(std::string_view text) { return !text.empty() && std::ranges::all_of(text, is_token_character); }

bool is_media_type(std::string_view text) {
    const std::size_t slash = text.find('/');
    // Only the first slash splits, so "a/b/c" leaves "b/c" as the subtype; a slash is no token
    // character, so that type is refused.
    return slash != std::string_view::npos && is_token(text.substr(0, slash)) && is_token(text.substr(slash + 1));
}

// Base64 as data: URLs carry it: white space anywhere, the padding left out or not. Unused trailing
// bits that are not zero are refused, where a browser ignores them: no encoder writes them.
std::optional<std::string> decode_loose_base64(std::string_view text) {
    std::string packed;
    packed.reserve(text.size() + 2);
    std::ranges::copy_if(text, std::back_inserter(packed), [](char c) { return !is_ascii_whitespace(c); });
    // One character left over holds only six bits, less than a byte, so no padding can make it
    // valid; five characters, for example, are refused.
    if (packed.size() % 4 == 1) return std::nullopt;
    // Two or three characters left over are padded up to four: six characters get "==".
    if (packed.size() % 4 != 0) packed.append(4 - packed.size() % 4, '=');
    const std::optional<std::vector<unsigned char>> bytes = encoding::decode_base64(packed);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

}  // namespace

std::string url_text(std::string_view reference) {
    const auto first = std::ranges::find_if_not(reference, is_control_or_space);
    // Searching back only as far as `first` keeps an all-blank reference from running past it; the
    // text then stays empty.
    const auto last = std::find_if_not(reference.rbegin(), std::make_reverse_iterator(first), is_control_or_space);
    std::string text;
    std::copy_if(first, last.base(), std::back_inserter(text), [](char c) { return !is_tab_or_newline(c); });
    return text;
}

bool is_data_url(std::string_view reference) {
    std::size_t matched = 0;
    bool started = false;
    for (const char c : reference) {
        if (!started && is_control_or_space(c)) continue;
        started = true;
        if (is_tab_or_newline(c)) continue;
        // A scheme cut short, such as "dat", ends the loop and counts as no data: URL.
        if (text::ascii_lower(c) != scheme[matched]) return false;
        if (++matched == scheme.size()) return true;
    }
    return false;
}

std::size_t data_schemes_in(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t at = 0; at + scheme.size() <= text.size(); ++at)
        if (text::equal_ignoring_ascii_case(text.substr(at, scheme.size()), scheme)) ++count;
    return count;
}

std::optional<DataUrl> decode_data_url(std::string_view reference) {
    const std::string url = url_text(reference);
    // A fragment is refused rather than split off.
    if (!is_data_url(url) || url.find('#') != std::string::npos) return std::nullopt;
    const std::string_view rest = std::string_view(url).substr(scheme.size());
    const std::size_t comma = rest.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    std::string_view type = rest.substr(0, comma);
    const bool base64 = type.size() >= base64_suffix.size() &&
                        text::equal_ignoring_ascii_case(type.substr(type.size() - base64_suffix.size()), base64_suffix);
    if (base64) type.remove_suffix(base64_suffix.size());
    if (!is_media_type(type)) return std::nullopt;
    // Percent-decoding comes first, so "%2B" in base64 data counts as "+".
    std::string bytes = encoding::percent_decode(rest.substr(comma + 1));
    if (base64) {
        std::optional<std::string> decoded = decode_loose_base64(bytes);
        if (!decoded) return std::nullopt;
        bytes = std::move(*decoded);
    }
    return DataUrl{.media_type = text::ascii_lowercase(type), .bytes = std::move(bytes)};
}

}  // namespace ombrivale::runtime::icons
