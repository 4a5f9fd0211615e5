#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

// The desktop application's texts in Portuguese and English, looked up by dotted keys such as
// "warnings.linkRefused". Errors and log lines are not translated.
namespace ombrivale::i18n {

enum class Language { System, Pt, En };

// The text form kept in the state file: "system", "pt", "en". Reading is lenient: any text other
// than "pt" and "en" (also "PT" or "") means System.
std::string_view language_text(Language language);
Language language_from_text(std::string_view text);

// Pt and En unchanged; System becomes the user's language: En when the first preferred language
// (LANGUAGE's first entry, else LC_ALL, LC_MESSAGES, LANG) is English, Pt otherwise, including
// when the locale names none.
Language resolve(Language language);

struct Placeholder {
    std::string_view name;
    std::string_view value;
};

// The text of `key` in the English table for En and the Portuguese one for anything else; an
// unknown key, or the key of a group, gives the key itself. Safe to call from any thread.
std::string t(Language language, std::string_view key);

// As t, then each pair in order replaces every "{name}" with its value; placeholders without a
// pair stay as they are.
std::string t_with(Language language, std::string_view key, std::span<const Placeholder> placeholders);
std::string t_with(Language language, std::string_view key, std::initializer_list<Placeholder> placeholders);

}  // namespace ombrivale::i18n
