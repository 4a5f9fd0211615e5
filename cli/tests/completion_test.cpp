#include "completion/completion.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/command_tree.h"
#include "completion/command_table.h"
#include "completion/scripts.h"

namespace ombrivale::cli::completion {
namespace {

const CommandEntry& entry(const std::vector<CommandEntry>& table, const std::string& key) {
    auto found = std::ranges::find(table, key, &CommandEntry::key);
    if (found == table.end()) throw std::runtime_error("no entry " + key);
    return *found;
}

bool contains(const std::vector<std::string>& words, const std::string& word) {
    return std::ranges::find(words, word) != words.end();
}

TEST(CompletionTable, FollowsTheTreeWithGlobalOptionsEverywhereAndNoHiddenCommand) {
    auto table = command_table(*command_tree());

    std::vector<std::string> keys;
    for (const auto& e : table) keys.push_back(e.key);
    for (const char* key :
         {"ombrivale", "ombrivale__connect", "ombrivale__workspace__use", "ombrivale__credential__set",
          "ombrivale__skill__install", "ombrivale__completion", "ombrivale__help"})
        EXPECT_TRUE(contains(keys, key)) << key;
    for (const auto& key : keys) EXPECT_EQ(key.find("user-path"), std::string::npos) << key;

    const auto& connect = entry(table, "ombrivale__connect");
    EXPECT_EQ(connect.value_options,
              (std::vector<std::string>{"-c", "--command", "-l", "--workspace", "--api-url", "--issuer"}));
    EXPECT_TRUE(contains(option_names(connect), "-t"));
    EXPECT_FALSE(contains(option_names(connect), "--version"));
    EXPECT_TRUE(contains(option_names(entry(table, "ombrivale")), "--version"));

    EXPECT_EQ(entry(table, "ombrivale__completion").choices,
              (std::vector<std::string>{"bash", "elvish", "fish", "powershell", "zsh"}));
    EXPECT_EQ(plain_words(entry(table, "ombrivale__workspace")), (std::vector<std::string>{"ls", "use", "help"}));
}

TEST(CompletionScript, EveryShellNamesEveryCommandAndOption) {
    auto tree = command_tree();
    auto table = command_table(*tree);
    struct Case {
        const char* name;
        Shell shell;
        const char* registration;
    };
    const Case cases[] = {
        {"bash", Shell::Bash, "complete -F _ombrivale -o bashdefault -o default ombrivale\n"},
        {"zsh", Shell::Zsh, "#compdef ombrivale\n"},
        {"fish", Shell::Fish, "complete -c ombrivale -n 'test (__ombrivale_command) = ombrivale__connect' -s 'c'"},
        {"elvish", Shell::Elvish, "set edit:completion:arg-completer[ombrivale] = $complete-ombrivale~\n"},
        {"powershell", Shell::Powershell, "Register-ArgumentCompleter -Native -CommandName 'ombrivale'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = script(*tree, c.shell);
        EXPECT_NE(text.find(c.registration), std::string::npos);
        for (const auto& e : table) {
            for (const auto& [word, key] : e.subcommands)
                EXPECT_NE(text.find(word.text), std::string::npos) << word.text;
            for (const auto& option : e.options) {
                auto bare = option.text.substr(option.text.find_first_not_of('-'));
                EXPECT_NE(text.find(bare), std::string::npos) << option.text;
            }
        }
        EXPECT_EQ(text.find("user-path"), std::string::npos);
    }
}

TEST(CompletionScript, QuotesHelpTextsForEachShell) {
    EXPECT_EQ(posix_quote("it's"), "'it'\\''s'");
    EXPECT_EQ(fish_quote("a\\b'c"), "'a\\\\b\\'c'");
    EXPECT_EQ(doubled_quote("it's"), "'it''s'");
}

}  // namespace
}  // namespace ombrivale::cli::completion
