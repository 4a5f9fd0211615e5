#pragma once

#include <cstddef>
#include <string_view>

// The characters of an outside text that are not seen as themselves but act on how the text around
// them is shown: they move the cursor or start a terminal command (the controls, Unicode's Cc),
// reorder what follows, hide, join or split (the format characters, Cf), break the line (Zl, Zp), or
// are drawn as nothing at all (Default_Ignorable_Code_Point: the soft hyphen, the Hangul fillers,
// the variation selectors ...), so that two names that differ by one look the same. The list comes
// from Unicode's own properties as ICU reports them, and it is the one list: the terminal's escapes
// (`visible`), the JSON lines and the application's labels (`one_line`) agree on what a name may
// carry, and each decides what becomes of these characters.
//
// Joiners are seen where they change how their neighbours are drawn, and unseen everywhere else:
// - the zero-width non-joiner (U+200C) after a virama, or between a letter that joins the one after
//   it and a letter that joins the one before it (marks in between), as Persian keeps a prefix apart
//   from its verb: the contextual rules of IDNA (RFC 5892, appendix A);
// - the zero-width joiner (U+200D) after a virama (Indic half forms), or inside an emoji sequence:
//   after a pictograph (with its skin tone or presentation selector) and before another, as a
//   woman, a joiner and a laptop make one technologist;
// - the text and emoji presentation selectors (U+FE0E, U+FE0F) right after a pictograph.
// So the family emoji and the Persian word keep their looks, while "a\u200Db" or a joiner at the
// end of a name, which nothing shows, is unseen like the rest.
//
// ICU is opened at the first character beyond ASCII. Where it cannot be, nothing beyond ASCII can be
// judged, so everything beyond it is unseen except the Latin-1 letters (U+00C0 to U+00FF, none of
// which any of these properties names), which keeps the program's own Portuguese messages readable.
namespace ombrivale::text {

// One character of a text as `Characters` reads it.
struct Character {
    std::string_view bytes;  // as the text holds it
    char32_t code_point;     // U+FFFD for bytes that are not UTF-8
    bool utf8;               // false for a run of bytes that is not UTF-8 (one maximal ill-formed part)
    bool unseen;             // never for bytes that are not UTF-8: their fate is each caller's
};

// The characters of a text, from the first on, each judged with its neighbours.
class Characters {
public:
    explicit Characters(std::string_view text) : text_(text) {}

    bool done() const { return at_ >= text_.size(); }
    Character next();

private:
    bool joined_forward_ahead(std::size_t at) const;
    bool pictograph_ahead(std::size_t at) const;

    std::string_view text_;
    std::size_t at_ = 0;
    // What the characters read so far leave for a joiner or a selector after them.
    bool joins_forward_ = false;     // the last letter, past marks, joins the one after it
    bool after_virama_ = false;      // the last character is a virama
    bool in_emoji_ = false;          // the last characters are a pictograph, maybe with a modifier or selector
    bool after_pictograph_ = false;  // the last character is a pictograph
};

}  // namespace ombrivale::text
