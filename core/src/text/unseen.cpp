#include "text/unseen.h"

#include <optional>
#include <utility>

#include "linking/icu.h"
#include "text/utf8.h"

namespace ombrivale::text {
namespace {

constexpr char32_t zero_width_non_joiner = 0x200C;
constexpr char32_t zero_width_joiner = 0x200D;
constexpr char32_t text_presentation = 0xFE0E;
constexpr char32_t emoji_presentation = 0xFE0F;
// Canonical_Combining_Class of the viramas, which the joiners after them turn into half forms.
constexpr int virama = 9;

// ICU, or none when it cannot be opened.
const linking::Icu* rules() {
    const auto icu = linking::icu();
    return icu ? *icu : nullptr;
}

// ASCII's only unseen characters are its controls, C0 and DEL: known without ICU, so a text of ASCII
// alone never opens it.
constexpr bool is_ascii_control(char32_t c) { return c < 0x20 || c == 0x7F; }

constexpr bool is_latin1_letter(char32_t c) { return c >= 0xC0 && c <= 0xFF; }

// Unseen whatever its neighbours.
bool unseen_alone(const linking::Icu& icu, char32_t c) {
    switch (icu.char_type(static_cast<UChar32>(c))) {
        case U_CONTROL_CHAR:
        case U_FORMAT_CHAR:
        case U_LINE_SEPARATOR:
        case U_PARAGRAPH_SEPARATOR: return true;
        default: return icu.has_binary_property(static_cast<UChar32>(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
    }
}

int joining_type(const linking::Icu& icu, char32_t c) {
    return icu.int_property_value(static_cast<UChar32>(c), UCHAR_JOINING_TYPE);
}

bool is_pictograph(const linking::Icu& icu, char32_t c) {
    return icu.has_binary_property(static_cast<UChar32>(c), UCHAR_EXTENDED_PICTOGRAPHIC);
}

struct Decoded {
    char32_t code_point;
    std::size_t size;
};

// The character at `at`, or none at the end or on bytes that are not UTF-8.
std::optional<Decoded> decode_at(std::string_view text, std::size_t at) {
    if (at >= text.size()) return std::nullopt;
    const int length = utf8_sequence_length(text, at);
    if (length < 0) return std::nullopt;
    return Decoded{decode_utf8(text, at, length), static_cast<std::size_t>(length)};
}

}  // namespace

// Past the marks that let joining through (seen ones only: an unseen mark is not drawn where it
// stands), the next letter joins the one before it.
bool Characters::joined_forward_ahead(std::size_t at) const {
    const linking::Icu& icu = *rules();
    for (auto next = decode_at(text_, at); next; next = decode_at(text_, at)) {
        if (next->code_point < 0x80) return false;
        const int type = joining_type(icu, next->code_point);
        if (unseen_alone(icu, next->code_point)) return false;
        if (type != U_JT_TRANSPARENT) return type == U_JT_RIGHT_JOINING || type == U_JT_DUAL_JOINING;
        at += next->size;
    }
    return false;
}

bool Characters::pictograph_ahead(std::size_t at) const {
    const auto next = decode_at(text_, at);
    return next && next->code_point >= 0x80 && is_pictograph(*rules(), next->code_point);
}

Character Characters::next() {
    const std::size_t at = at_;
    const int length = utf8_sequence_length(text_, at);
    const auto size = static_cast<std::size_t>(length < 0 ? -length : length);
    at_ += size;
    const std::string_view bytes = text_.substr(at, size);
    const bool joins_forward = std::exchange(joins_forward_, false);
    const bool after_virama = std::exchange(after_virama_, false);
    const bool in_emoji = std::exchange(in_emoji_, false);
    const bool after_pictograph = std::exchange(after_pictograph_, false);
    if (length < 0) return {.bytes = bytes, .code_point = U'\uFFFD', .utf8 = false, .unseen = false};
    const char32_t c = decode_utf8(text_, at, length);
    if (c < 0x80) return {.bytes = bytes, .code_point = c, .utf8 = true, .unseen = is_ascii_control(c)};
    const linking::Icu* icu = rules();
    if (!icu) return {.bytes = bytes, .code_point = c, .utf8 = true, .unseen = !is_latin1_letter(c)};

    bool unseen;
    switch (c) {
        case zero_width_non_joiner: unseen = !after_virama && !(joins_forward && joined_forward_ahead(at_)); break;
        case zero_width_joiner: unseen = !after_virama && !(in_emoji && pictograph_ahead(at_)); break;
        case text_presentation:
        case emoji_presentation: unseen = !after_pictograph; break;
        default: unseen = unseen_alone(*icu, c);
    }
    // What becomes of an unseen character (an escape, or nothing) is no joining letter, virama or
    // pictograph for the characters after it.
    if (unseen) return {.bytes = bytes, .code_point = c, .utf8 = true, .unseen = true};

    const int type = joining_type(*icu, c);
    joins_forward_ = type == U_JT_TRANSPARENT ? joins_forward : type == U_JT_LEFT_JOINING || type == U_JT_DUAL_JOINING;
    after_virama_ = icu->combining_class(static_cast<UChar32>(c)) == virama;
    after_pictograph_ = is_pictograph(*icu, c);
    const bool dresses_the_emoji = c == text_presentation || c == emoji_presentation ||
                                   icu->has_binary_property(static_cast<UChar32>(c), UCHAR_EMOJI_MODIFIER);
    in_emoji_ = after_pictograph_ || (in_emoji && dresses_the_emoji);
    return {.bytes = bytes, .code_point = c, .utf8 = true, .unseen = false};
}

}  // namespace ombrivale::text
