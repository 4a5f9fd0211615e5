#pragma once

// The characters of an outside text that are not seen as themselves but act on how the text around
// them is shown. One list, so that the terminal's escapes (`visible`) and the application's labels
// (`one_line`) agree on what a name may carry; each decides what becomes of them.
namespace ombrivale::text {

// C0, DEL and C1 (Unicode's Cc): they move the cursor, clear the screen, retitle the window, and
// U+009B starts a command on a terminal as ESC [ does.
constexpr bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

// The explicit direction controls: embeddings and overrides (U+202A to U+202E) and isolates
// (U+2066 to U+2069). Each reorders everything after it up to its pop or the end of the paragraph,
// which on a terminal is the end of the line: "invoice\u202Eexe.pdf" reads "invoicefdp.exe".
constexpr bool is_direction_control(char32_t c) { return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069); }

// The direction marks: left-to-right, right-to-left and the Arabic letter mark. They reorder only
// the neutral characters beside them, as a letter of their direction would, but unseen.
constexpr bool is_direction_mark(char32_t c) { return c == 0x200E || c == 0x200F || c == 0x061C; }

// Zero-width characters: the space, the non-joiner and the joiner, the word joiner and the
// zero-width no-break space (the byte order mark). Nothing shows them, so two names that differ by
// one look the same, and a column counting them as a character no longer lines up.
constexpr bool is_zero_width(char32_t c) { return (c >= 0x200B && c <= 0x200D) || c == 0x2060 || c == 0xFEFF; }

}  // namespace ombrivale::text
