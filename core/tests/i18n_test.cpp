/*
 * Checks the two translation tables and the lookup and language rules built on them. The first
 * test reads en.json and pt.json from the source tree and flattens each into dotted keys in file
 * order. It then compares the two tables key by key and checks each text against what t returns
 * for that key. The other tests use case tables to pin down how t_with fills placeholders, how
 * resolve picks a language for System from the environment, and how language_from_text reads a
 * language name.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "i18n/i18n.h"
#include "support/temp_env.h"

namespace ombrivale::i18n {
namespace {

using testing::ScopedEnv;

// One text of a table: its dotted path from the root object and the JSON value found there, which
// need not be a string.
struct Leaf {
    std::string key;
    nlohmann::ordered_json value;
};

// Walks depth-first in file order, because ordered_json keeps insertion order; that order is what
// lets the test compare the two tables index by index. For example {"warnings":{"dismiss":"Ok"}}
// gives the key "warnings.dismiss". Any value that is not an object, such as an array or a number,
// becomes a leaf, so the is_string checks below can reject it.
void collect_leaves(const nlohmann::ordered_json& node, const std::string& prefix, std::vector<Leaf>& out) {
    for (const auto& [name, value] : node.items()) {
        std::string key = prefix.empty() ? name : prefix + "." + name;
        if (value.is_object())
            collect_leaves(value, key, out);
        else
            out.push_back({key, value});
    }
}

std::vector<Leaf> table_file_leaves(const char* file) {
    // The path is built from OMBRIVALE_CORE_SOURCE_DIR, so the test reads the table files in the
    // source tree rather than any installed copy.
    std::ifstream in(std::string(OMBRIVALE_CORE_SOURCE_DIR) + "/src/i18n/" + file);
    std::vector<Leaf> leaves;
    // parse throws on a missing or malformed file, which fails the test rather than giving an
    // empty list.
    collect_leaves(nlohmann::ordered_json::parse(in), "", leaves);
    return leaves;
}

// Every "{...}" in the text.
std::multiset<std::string> placeholders_in(const std::string& text) {
    std::multiset<std::string> found;
    // Each '{' starts a search for the next '}'. For "tentativa {n} de {total}" this gives {"{n}",
    // "{total}"}. A multiset counts repeats, so "{n} {n}" differs from "{n}". An opening brace
    // with no closing brace after it ends the scan.
    for (auto open = text.find('{'); open != std::string::npos; open = text.find('{', open + 1)) {
        auto close = text.find('}', open);
        if (close == std::string::npos) break;
        found.insert(text.substr(open, close - open + 1));
    }
    return found;
}

// Both tables must offer the same keys in the same order, each text a string with the same
// placeholders in both languages, and each must be what the built-in table gives for its key.
TEST(I18nTest, TablesMatchKeyForKeyAndAreTheOnesBuiltIn) {
    auto en = table_file_leaves("en.json");
    auto pt = table_file_leaves("pt.json");
    // 159 is the expected number of leaf texts, so adding or removing a key means changing this
    // count.
    ASSERT_EQ(en.size(), 159u);
    ASSERT_EQ(pt.size(), en.size());
    for (std::size_t i = 0; i < en.size(); ++i) {
        SCOPED_TRACE(en[i].key);
        // ASSERT stops at the first key that differs, because every later index would be out of
        // step too.
        ASSERT_EQ(pt[i].key, en[i].key);
        ASSERT_TRUE(en[i].value.is_string());
        ASSERT_TRUE(pt[i].value.is_string());
        auto en_text = en[i].value.get<std::string>(), pt_text = pt[i].value.get<std::string>();
        // Comparing the placeholders as multisets lets their order differ between the languages
        // while their names and counts must match.
        EXPECT_EQ(placeholders_in(en_text), placeholders_in(pt_text));
        EXPECT_EQ(t(Language::En, en[i].key), en_text);
        EXPECT_EQ(t(Language::Pt, pt[i].key), pt_text);
    }
}

TEST(I18nTest, LooksUpTextsAndFillsPlaceholders) {
    struct Case {
        const char* name;
        Language language;
        const char* key;
        std::vector<Placeholder> pairs;
        const char* expected;
    };
    // The cases fix four rules. A path that ends on a group, on nothing, or below a leaf gives
    // back the key as it was. Pairs are applied in order, so "Version {version}" with
    // version→"{n}" and then n→"1.0" becomes "Version 1.0". A value is not filled again by its own
    // pair. Pairs are applied to a key that is given back too. The System case expects the
    // environment the tests run in to resolve to Portuguese.
    const Case cases[] = {
        {"English", Language::En, "warnings.linkRefused", {}, "The link doesn't match an access item in your catalog."},
        {"Portuguese", Language::Pt, "warnings.linkRefused", {}, "O link não corresponde a um acesso do seu catálogo."},
        {"System reads the Portuguese table",
         Language::System,
         "warnings.linkRefused",
         {},
         "O link não corresponde a um acesso do seu catálogo."},
        {"a group gives its key", Language::En, "warnings", {}, "warnings"},
        {"an unknown group gives the key", Language::En, "nothing.linkRefused", {}, "nothing.linkRefused"},
        {"a key below a leaf gives the key", Language::En, "warnings.dismiss.more", {}, "warnings.dismiss.more"},
        {"an empty segment matches nothing", Language::En, "catalog..windowTitle", {}, "catalog..windowTitle"},
        {"a trailing dot matches nothing", Language::En, "warnings.dismiss.", {}, "warnings.dismiss."},
        {"empty key", Language::En, "", {}, ""},
        {"one placeholder",
         Language::En,
         "warnings.versionOutdated",
         {{"min", "0.8.0"}},
         "This version of ombrivale is outdated (minimum: 0.8.0). Update before connecting."},
        {"two placeholders",
         Language::Pt,
         "session.reconnecting",
         {{"n", "2"}, {"total", "5"}},
         "Reconectando… tentativa 2 de 5"},
        {"a placeholder without a pair stays",
         Language::Pt,
         "session.reconnecting",
         {{"n", "2"}},
         "Reconectando… tentativa 2 de {total}"},
        {"an unused pair changes nothing", Language::En, "warnings.dismiss", {{"n", "2"}}, "Ok"},
        {"a value is not filled by its own pair",
         Language::En,
         "account.version",
         {{"version", "{version}!"}},
         "Version {version}!"},
        {"a later pair fills an earlier value",
         Language::En,
         "account.version",
         {{"version", "{n}"}, {"n", "1.0"}},
         "Version 1.0"},
        {"pairs also fill a key given back", Language::En, "missing.{n}", {{"n", "x"}}, "missing.x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(t_with(c.language, c.key, c.pairs), c.expected);
    }
}

TEST(I18nTest, ResolvesSystemFromTheFirstPreferredLanguage) {
    struct Case {
        const char* name;
        const char* language;  // LANGUAGE
        const char* lc_all;
        const char* lang;
        Language expected;
    };
    // Each case expects LANGUAGE's first entry to be read first when it is non-empty, then LC_ALL,
    // then LANG. Only an "en" language part, in any case and with its region, encoding or modifier
    // stripped, gives En. Anything else, including no value at all, "C", "POSIX" and a single
    // letter, gives Pt.
    const Case cases[] = {
        {"British English", nullptr, nullptr, "en_GB.UTF-8", Language::En},
        {"upper case", nullptr, nullptr, "EN", Language::En},
        {"Brazilian Portuguese", nullptr, nullptr, "pt_BR.UTF-8", Language::Pt},
        {"Spanish", nullptr, nullptr, "es_ES.UTF-8", Language::Pt},
        {"one letter", nullptr, nullptr, "e", Language::Pt},
        {"no language", nullptr, nullptr, nullptr, Language::Pt},
        {"C locale", nullptr, nullptr, "C.UTF-8", Language::Pt},
        {"POSIX", nullptr, nullptr, "POSIX", Language::Pt},
        {"modifier stripped", nullptr, nullptr, "en@euro", Language::En},
        {"LANGUAGE's first entry wins", "en_US:pt_BR", "pt_BR.UTF-8", "pt_BR.UTF-8", Language::En},
        {"LANGUAGE's first entry only", "pt_BR:en_US", nullptr, "en_US.UTF-8", Language::Pt},
        {"LC_ALL before LANG", nullptr, "en_US.UTF-8", "pt_BR.UTF-8", Language::En},
        {"empty LANGUAGE is skipped", "", nullptr, "en_US.UTF-8", Language::En},
    };
    // A null in a case means the variable is unset, not set to "", so the "empty LANGUAGE" case
    // can test a variable that is set but empty.
    auto env = [](const char* value) { return value ? std::optional<std::string>(value) : std::nullopt; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // LC_MESSAGES is unset in every case, so a value from the machine cannot decide a case.
        ScopedEnv language("LANGUAGE", env(c.language)), lc_all("LC_ALL", env(c.lc_all)),
            lc_messages("LC_MESSAGES", std::nullopt), lang("LANG", env(c.lang));
        EXPECT_EQ(resolve(Language::System), c.expected);
        // An explicit language is returned as it is, whatever the environment holds.
        EXPECT_EQ(resolve(Language::Pt), Language::Pt);
        EXPECT_EQ(resolve(Language::En), Language::En);
    }
}

TEST(I18nTest, ReadsOnlyTheExactLanguageTexts) {
    struct Case {
        const char* text;
        Language expected;
    };
    // Only exact lowercase names are read; "PT", "" and "en-US" all fall back to System.
    const Case cases[] = {{"pt", Language::Pt},     {"en", Language::En},   {"system", Language::System},
                          {"PT", Language::System}, {"", Language::System}, {"en-US", Language::System}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(language_from_text(c.text), c.expected);
    }
    // Reading back the text of each language must give the same language.
    for (auto language : {Language::System, Language::Pt, Language::En})
        EXPECT_EQ(language_from_text(language_text(language)), language);
}

}  // namespace
}  // namespace ombrivale::i18n
