#include "i18n/i18n.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include <nlohmann/json.hpp>

#include "i18n/tables.h"

namespace ombrivale::i18n {
namespace {

// A table that does not parse is a fault of the build, not of the user's data: stop at once
// rather than show every text as its key.
nlohmann::json parse_table(const char* file, std::string_view text) {
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        std::fprintf(stderr, "%s inválido: %s\n", file, e.what());
        std::abort();
    }
}

// Never destroyed: threads that nobody joins (the desktop engine's) may still translate while the
// process runs its exit handlers.
const nlohmann::json& table(Language language) {
    if (language == Language::En) {
        static const nlohmann::json& en = *new nlohmann::json(parse_table("core/src/i18n/en.json", tables::en()));
        return en;
    }
    static const nlohmann::json& pt = *new nlohmann::json(parse_table("core/src/i18n/pt.json", tables::pt()));
    return pt;
}

// The text at `key`; nullopt when a segment is missing or the key names a group. Empty segments
// are kept, so "a..b" matches nothing.
std::optional<std::string> leaf_text(const nlohmann::json& root, std::string_view key) {
    const nlohmann::json* node = &root;
    for (std::size_t start = 0;;) {
        std::size_t dot = key.find('.', start);
        std::string segment(key.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (!node->is_object()) return std::nullopt;
        auto member = node->find(segment);
        if (member == node->end()) return std::nullopt;
        node = &*member;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    if (!node->is_string()) return std::nullopt;
    return node->get<std::string>();
}

// Replaces every "{name}" left to right; the inserted value is not scanned again.
void fill_in(std::string& text, const Placeholder& placeholder) {
    const std::string marker = "{" + std::string(placeholder.name) + "}";
    for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at)) {
        text.replace(at, marker.size(), placeholder.value);
        at += placeholder.value.size();
    }
}

// The user's first preferred language as the locale variables give it, with codeset and modifier
// removed ("pt_BR.UTF-8@euro" -> "pt_BR"); nullopt for none, C or POSIX.
std::optional<std::string> preferred_language() {
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        std::string_view tag(value);
        tag = tag.substr(0, tag.find(':'));
        tag = tag.substr(0, tag.find_first_of(".@"));
        if (tag.empty()) continue;
        if (tag == "C" || tag == "POSIX") return std::nullopt;
        return std::string(tag);
    }
    return std::nullopt;
}

bool is_english(std::string_view tag) {
    return tag.size() >= 2 && (tag[0] == 'e' || tag[0] == 'E') && (tag[1] == 'n' || tag[1] == 'N');
}

}  // namespace

Language language_from_text(std::string_view text) {
    if (text == "pt") return Language::Pt;
    if (text == "en") return Language::En;
    return Language::System;
}

Language resolve(Language language) {
    if (language != Language::System) return language;
    auto tag = preferred_language();
    return tag && is_english(*tag) ? Language::En : Language::Pt;
}

std::string_view language_text(Language language) {
    switch (language) {
        case Language::Pt: return "pt";
        case Language::En: return "en";
        case Language::System: break;
    }
    return "system";
}

std::string t(Language language, std::string_view key) { return t_with(language, key, std::span<const Placeholder>{}); }

std::string t_with(Language language, std::string_view key, std::span<const Placeholder> placeholders) {
    std::string text = leaf_text(table(language), key).value_or(std::string(key));
    for (const auto& placeholder : placeholders) fill_in(text, placeholder);
    return text;
}

std::string t_with(Language language, std::string_view key, std::initializer_list<Placeholder> placeholders) {
    return t_with(language, key, std::span(placeholders.begin(), placeholders.size()));
}

}  // namespace ombrivale::i18n
