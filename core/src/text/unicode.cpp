#include "text/unicode.h"

#include <unicode/utf8.h>

#include <cstdint>

#include "linking/icu.h"
#include "text/utf8.h"

namespace ombrivale::text {

namespace {

// ICU, or none when it cannot be opened and the program did not link it first.
const linking::Icu* rules() {
    const auto icu = linking::icu();
    return icu ? *icu : nullptr;
}

// The length of the White_Space character that starts at `at`, or 0.
std::size_t space_at(std::string_view text, std::size_t at) {
    const linking::Icu* icu = rules();
    if (!icu) return 0;
    std::int32_t next = static_cast<std::int32_t>(at);
    UChar32 c;
    U8_NEXT(text.data(), next, static_cast<std::int32_t>(text.size()), c);
    return c >= 0 && icu->is_white_space(c) ? static_cast<std::size_t>(next) - at : 0;
}

// The length of the White_Space character that ends at `end`, or 0.
std::size_t space_before(std::string_view text, std::size_t end) {
    // Back to the lead byte of the last character (at most four bytes: ICU's U8_PREV would call into
    // the library even for this), then read that character forwards.
    std::size_t start = end;
    while (start > 0 && end - start < 4) {
        --start;
        if ((static_cast<unsigned char>(text[start]) & 0xC0) != 0x80) break;
    }
    const std::size_t length = space_at(text.substr(0, end), start);
    return length == end - start ? length : 0;
}

using CaseMapping = std::int32_t (*)(const UCaseMap*, char*, std::int32_t, const char*, std::int32_t, UErrorCode*);

// The root locale's mapping ("" names it), made once; ICU allows concurrent use of a const map.
// Never closed: threads that nobody joins (the desktop engine's) may still search while the process
// runs its exit handlers.
const UCaseMap* root_case_map(const linking::Icu& icu) {
    static const UCaseMap* const map = [&] {
        UErrorCode status = U_ZERO_ERROR;
        return icu.case_map_open("", 0, &status);
    }();
    return map;
}

std::string mapped(std::string_view text, CaseMapping linking::Icu::*mapping) {
    const linking::Icu* icu = rules();
    if (!icu) return std::string(text);
    // Most texts keep their length; a longer result is measured by the first call.
    std::string out(text.size(), '\0');
    const auto map_into = [&](UErrorCode& status) {
        return (icu->*mapping)(root_case_map(*icu), out.data(), static_cast<std::int32_t>(out.size()), text.data(),
                               static_cast<std::int32_t>(text.size()), &status);
    };
    UErrorCode status = U_ZERO_ERROR;
    std::int32_t length = map_into(status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.resize(static_cast<std::size_t>(length));
        status = U_ZERO_ERROR;
        length = map_into(status);
    }
    if (U_FAILURE(status)) return std::string(text);
    out.resize(static_cast<std::size_t>(length));
    return out;
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
    while (!text.empty()) {
        const std::size_t n = space_at(text, 0);
        if (n == 0) break;
        text.remove_prefix(n);
    }
    while (!text.empty()) {
        const std::size_t n = space_before(text, text.size());
        if (n == 0) break;
        text.remove_suffix(n);
    }
    return text;
}

std::vector<std::string_view> white_space_words(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t word_start = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t space = space_at(text, at);
        if (space == 0) {
            at += first_character(text.substr(at)).size();
            continue;
        }
        if (at > word_start) words.push_back(text.substr(word_start, at - word_start));
        at += space;
        word_start = at;
    }
    if (word_start < text.size()) words.push_back(text.substr(word_start));
    return words;
}

Result<void> link_unicode_rules() {
    OMB_TRY(linking::icu());
    return {};
}

std::string lowercase(std::string_view text) { return mapped(text, &linking::Icu::utf8_to_lower); }

std::string uppercase(std::string_view text) { return mapped(text, &linking::Icu::utf8_to_upper); }

std::string_view first_character(std::string_view text) {
    if (text.empty()) return text;
    const int n = utf8_sequence_length(text, 0);
    return text.substr(0, static_cast<std::size_t>(n > 0 ? n : -n));
}

}  // namespace ombrivale::text
