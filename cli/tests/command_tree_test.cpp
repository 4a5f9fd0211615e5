/*
 * Tests parse_command_line from the outside: each case feeds a vector of words and checks either
 * the whole Cli value it builds or the ParserExit it returns (status, standard output text,
 * standard error text). The fixture removes both address variables, so the default addresses apply
 * unless a test sets them itself. Usage errors must return 255, print nothing on standard output,
 * and put a Portuguese message first and a fixed hint last on standard error. Help and version
 * must return 0 with text on standard output only. expect_no_parser_english catches untranslated
 * library text, and visible_paths walks command_tree() so that every help page is reached.
 */
#include "app/command_tree.h"
#include "version.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_env.h"

namespace ombrivale::cli {
namespace {

using testing::ScopedEnv;

// The addresses the parser fills in when neither an option nor a non-empty variable gives one; the
// tests compare them character for character.
constexpr const char* default_api = "https://api.ombrivale.com";
constexpr const char* default_issuer = "https://login.ombrivale.com/realms/ombrivale";

// Neither address variable leaks in from the machine running the tests.
class CommandTree : public ::testing::Test {
protected:
    ScopedEnv api_{"OMBRIVALE_API_URL", std::nullopt};
    ScopedEnv issuer_{"OMBRIVALE_ISSUER", std::nullopt};
};

// Builds the expected result with the default addresses. workspace nullopt means --workspace was
// never given, while "" means it was given empty, as the "--workspace=" case shows.
Cli with_defaults(Cmd cmd, std::optional<std::string> workspace = std::nullopt) {
    return Cli{std::move(workspace), default_api, default_issuer, std::move(cmd)};
}

// The program speaks Portuguese: none of the parser's own English reaches the user.
void expect_no_parser_english(const std::string& text) {
    // find is case-sensitive and matches substrings, so "expected" also catches "unexpected" and
    // "requires" is not caught by "required". A translated string that happened to contain one of
    // these fragments would fail too.
    for (const char* english :
         {"Usage",    "OPTIONS",  "SUBCOMMAND", "Options",    "Positionals",     "Subcommands", "REQUIRED",
          "Env:",     "Needs:",   "Excludes:",  "Print this", "Display program", "Run with",    "expected",
          "required", "requires", "excludes",   "missing",    "At Most",         "Could not",   "not in"})
        EXPECT_EQ(text.find(english), std::string::npos) << english << " in:\n" << text;
}

// Table of word vectors, each paired with the complete Cli it must yield. The comparison needs
// operator== on Cli and on every command type.
TEST_F(CommandTree, ParsesEveryCommandIntoItsValue) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        Cli expected;
    };
    // From these cases, cmd::Connect holds access, command, the -t flag and the -l user in that
    // order, and credential_cmd::Set holds user, domain, password-stdin, key file and
    // passphrase-stdin.
    const Case cases[] = {
        {"login", {"login"}, with_defaults(cmd::Login{})},
        {"logout", {"logout"}, with_defaults(cmd::Logout{})},
        {"ls", {"ls"}, with_defaults(cmd::Ls{false})},
        {"ls --json", {"ls", "--json"}, with_defaults(cmd::Ls{true})},
        {"connect, bare", {"connect", "srv"}, with_defaults(cmd::Connect{"srv", std::nullopt, false, std::nullopt})},
        {"connect, every option",
         {"connect", "ombrivale://connect/acme/x", "-c", "df -h /", "-t", "-l", "CORP\\ana"},
         with_defaults(cmd::Connect{"ombrivale://connect/acme/x", "df -h /", true, "CORP\\ana"})},
        {"connect --command and a hyphen value",
         {"connect", "srv", "--command", "-"},
         with_defaults(cmd::Connect{"srv", "-", false, std::nullopt})},
        {"workspace ls --json", {"workspace", "ls", "--json"}, with_defaults(cmd::Workspace{workspace_cmd::Ls{true}})},
        {"workspace use", {"workspace", "use", "Acme"}, with_defaults(cmd::Workspace{workspace_cmd::Use{"Acme"}})},
        {"credential ls", {"credential", "ls"}, with_defaults(cmd::Credential{credential_cmd::Ls{false}})},
        {"credential set, password",
         {"credential", "set", "ana", "--domain", "CORP", "--password-stdin"},
         with_defaults(cmd::Credential{credential_cmd::Set{"ana", "CORP", true, std::nullopt, false}})},
        {"credential set, key",
         {"credential", "set", "ana", "--key-file", "-", "--passphrase-stdin"},
         with_defaults(cmd::Credential{credential_cmd::Set{"ana", std::nullopt, false, "-", true}})},
        {"credential generate",
         {"credential", "generate", "ana"},
         with_defaults(cmd::Credential{credential_cmd::Generate{"ana"}})},
        {"credential rm", {"credential", "rm", "c-1"}, with_defaults(cmd::Credential{credential_cmd::Rm{"c-1"}})},
        {"skill", {"skill"}, with_defaults(cmd::Skill{})},
        {"skill install", {"skill", "install"}, with_defaults(cmd::Skill{SkillCmd::Install})},
        {"completion", {"completion", "powershell"}, with_defaults(cmd::Completion{Shell::Powershell})},
        {"hidden add", {"__add-to-user-path"}, with_defaults(cmd::AddToUserPath{})},
        {"hidden remove", {"__remove-from-user-path"}, with_defaults(cmd::RemoveFromUserPath{})},
        // An empty value after "=" stays empty: it never takes the next word.
        {"--command=", {"connect", "--command=", "a"}, with_defaults(cmd::Connect{"a", "", false, std::nullopt})},
        {"--workspace= before the subcommand", {"--workspace=", "ls"}, with_defaults(cmd::Ls{false}, "")},
        {"--api-url=", {"login", "--api-url="}, Cli{std::nullopt, "", default_issuer, cmd::Login{}}},
        {"--domain=",
         {"credential", "set", "ana", "--domain=", "--password-stdin"},
         with_defaults(cmd::Credential{credential_cmd::Set{"ana", "", true, std::nullopt, false}})},
        {"a value that merely looks like an empty option",
         {"connect", "a", "-c", "--command="},
         with_defaults(cmd::Connect{"a", "--command=", false, std::nullopt})},
        {"after --, a positional as typed",
         {"connect", "-c", "x", "--", "--command="},
         with_defaults(cmd::Connect{"--command=", "x", false, std::nullopt})},
    };
    // ASSERT_TRUE returns from the whole test, so the first case that fails to parse skips the
    // remaining ones. The streamed std::get of ParserExit is only evaluated on failure, and it
    // shows the parser's own message.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto parsed = parse_command_line(c.args);
        ASSERT_TRUE(std::holds_alternative<Cli>(parsed)) << std::get<ParserExit>(parsed).err;
        EXPECT_EQ(std::get<Cli>(parsed), c.expected);
    }
}

// The same Cli must come from three spellings: all globals before the command, all after it, and
// "=" forms mixed between the subcommand words.
TEST_F(CommandTree, GlobalOptionsWorkBeforeOrAfterAnySubcommand) {
    const Cli expected{"acme", "https://api.example", "https://id.example/realms/r",
                       cmd::Workspace{workspace_cmd::Ls{true}}};
    const std::vector<std::vector<std::string>> spellings = {
        {"--workspace", "acme", "--api-url", "https://api.example", "--issuer", "https://id.example/realms/r",
         "workspace", "ls", "--json"},
        {"workspace", "ls", "--json", "--workspace", "acme", "--api-url", "https://api.example", "--issuer",
         "https://id.example/realms/r"},
        {"workspace", "--workspace=acme", "ls", "--api-url=https://api.example", "--json",
         "--issuer=https://id.example/realms/r"},
    };
    for (const auto& args : spellings) {
        // Only the first word labels the trace, and the second and third spellings both start with
        // "workspace", so a failure there needs the argument text to tell them apart.
        SCOPED_TRACE(args.front());
        auto parsed = parse_command_line(args);
        ASSERT_TRUE(std::holds_alternative<Cli>(parsed)) << std::get<ParserExit>(parsed).err;
        EXPECT_EQ(std::get<Cli>(parsed), expected);
    }
}

// Checks the precedence option, then non-empty variable, then default. The variables are set
// inside the inner block only.
TEST_F(CommandTree, AddressesComeFromTheOptionThenTheEnvironmentThenTheDefault) {
    {
        ScopedEnv api("OMBRIVALE_API_URL", "http://127.0.0.1:9/api");
        ScopedEnv issuer("OMBRIVALE_ISSUER", "");  // set but empty counts as unset
        // std::get throws if the parse returned a ParserExit, so an unexpected usage error shows
        // up as an exception rather than as a mismatch.
        auto from_env = std::get<Cli>(parse_command_line({"login"}));
        EXPECT_EQ(from_env.api_url, "http://127.0.0.1:9/api");
        EXPECT_EQ(from_env.issuer, default_issuer);

        // The option wins over OMBRIVALE_API_URL, which is still set to the loopback address in
        // this block.
        auto from_option = std::get<Cli>(parse_command_line({"login", "--api-url", "https://other.example"}));
        EXPECT_EQ(from_option.api_url, "https://other.example");
    }
    // Once the inner ScopedEnv objects are destroyed, both defaults are expected again, so this
    // relies on them restoring the unset state the fixture set up.
    auto defaults = std::get<Cli>(parse_command_line({"login"}));
    EXPECT_EQ(defaults.api_url, default_api);
    EXPECT_EQ(defaults.issuer, default_issuer);
}

// Each case must return status 255, print nothing on standard output, put the message as the first
// line of standard error, and end with the "--help" hint line.
TEST_F(CommandTree, UsageErrorsGoToStandardErrorWithStatus255) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* message;  // the first line on standard error
    };
    // "--t" and "--l" fail because those options have only short forms. In the "--l ana" case,
    // "ana" is no longer taken as a value and becomes a second unexpected word, so the message
    // switches to the plural form. "--command=" takes an empty value, so in "a --command= b" the
    // word "a" fills the access and "b" is left over.
    const Case cases[] = {
        {"-t without -c", {"connect", "srv", "-t"}, "-t só vale com --command"},
        {"-t has no long form", {"connect", "srv", "-c", "x", "--t"}, "argumento não esperado: --t"},
        {"-l has no long form", {"connect", "srv", "--l", "ana"}, "argumentos não esperados: --l ana"},
        {"unknown command", {"frobnicate"}, "argumento não esperado: frobnicate"},
        {"unexpected words, in the order typed", {"ls", "x", "y"}, "argumentos não esperados: x y"},
        {"unexpected words in place of a subcommand",
         {"frobnicate", "a", "b"},
         "argumentos não esperados: frobnicate a b"},
        {"unknown option", {"ls", "--long"}, "argumento não esperado: --long"},
        {"missing access", {"connect"}, "falta o argumento ACESSO"},
        {"missing value", {"ls", "--workspace"}, "--workspace: falta o valor WORKSPACE"},
        {"a value given twice",
         {"ls", "--workspace", "a", "--workspace", "b"},
         "--workspace: aceita 1 valor e recebeu 2"},
        {"a flag's value", {"ls", "--json=maybe"}, "--json: valor inválido: maybe"},
        {"unknown shell", {"completion", "tcsh"}, "SHELL: tcsh não é bash, elvish, fish, powershell nem zsh"},
        {"group without subcommand after an option", {"--workspace", "acme", "workspace"}, "falta o subcomando"},
        {"domain with a key",
         {"credential", "set", "ana", "--domain", "D", "--key-file", "k"},
         "--domain não vale junto com --key-file"},
        {"password from stdin with a key",
         {"credential", "set", "ana", "--password-stdin", "--key-file", "k"},
         "--password-stdin não vale junto com --key-file"},
        {"passphrase without a key",
         {"credential", "set", "ana", "--passphrase-stdin"},
         "--passphrase-stdin só vale com --key-file"},
        {"invalid UTF-8", {"connect", "caf\xE9"}, "um ou mais argumentos não são UTF-8 válido"},
        {"help of an unknown command", {"help", "frobnicate"}, "argumento não esperado: frobnicate"},
        {"--version belongs to the root", {"ls", "--version"}, "argumento não esperado: -V/--version"},
        {"-V belongs to the root", {"workspace", "ls", "-V"}, "argumento não esperado: -V/--version"},
        {"--command= leaves the access missing", {"connect", "--command="}, "falta o argumento ACESSO"},
        {"--command= does not run the next word", {"connect", "a", "--command=", "b"}, "argumento não esperado: b"},
        {"an option that is not in the tree keeps its text", {"ls", "--long="}, "argumento não esperado: --long="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto parsed = parse_command_line(c.args);
        ASSERT_TRUE(std::holds_alternative<ParserExit>(parsed));
        const auto& exit = std::get<ParserExit>(parsed);
        EXPECT_EQ(exit.status, 255);
        EXPECT_EQ(exit.out, "");
        // The appended "\n" makes the message the entire first line. For example, "falta o
        // argumento ACESSO" followed by more text on the same line would fail.
        EXPECT_TRUE(exit.err.starts_with(c.message + std::string("\n"))) << exit.err;
        // The leading "\n" makes the hint a line of its own at the very end, not the tail of some
        // longer line.
        EXPECT_TRUE(exit.err.ends_with("\nRode com --help para mais informações.\n")) << exit.err;
        expect_no_parser_english(exit.err);
    }
}

// Help may come from -h/--help, from the help subcommand with a path, or from help used inside a
// group. Each case must return 0 with empty standard error and name the command's path on the
// usage line.
TEST_F(CommandTree, HelpAndVersionGoToStandardOutputWithStatus0) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* usage;  // the usage line names the command whose help this is
        const char* text;
    };
    // The last case checks that a subcommand's help still lists the global options with their
    // variable note, not only the subcommand's own options.
    const Case cases[] = {
        {"--help", {"--help"}, "Uso: ombrivale [OPÇÕES] SUBCOMANDO", "Acessos do Ombrivale pela linha de comando"},
        {"help", {"help"}, "Uso: ombrivale [OPÇÕES] SUBCOMANDO", "Gera o completion do shell"},
        {"-h of a command", {"connect", "-h"}, "Uso: ombrivale connect [OPÇÕES] ACESSO", "-l USUARIO"},
        {"help of a path", {"help", "workspace", "ls"}, "Uso: ombrivale workspace ls", "Imprime só JSON no stdout"},
        {"help inside a group",
         {"credential", "help", "set"},
         "Uso: ombrivale credential set",
         "Lê a senha do stdin (sem TTY não há prompt)"},
        {"global options in a command's help", {"ls", "--help"}, "Uso: ombrivale ls", "(Variável:OMBRIVALE_ISSUER)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto parsed = parse_command_line(c.args);
        ASSERT_TRUE(std::holds_alternative<ParserExit>(parsed));
        const auto& exit = std::get<ParserExit>(parsed);
        EXPECT_EQ(exit.status, 0);
        EXPECT_EQ(exit.err, "");
        EXPECT_NE(exit.out.find(c.usage), std::string::npos) << exit.out;
        EXPECT_NE(exit.out.find(c.text), std::string::npos) << exit.out;
    }

    // Version output is compared as a whole ParserExit: status 0, then standard output with the
    // program name, a space, program_version and a newline, then empty standard error.
    const ParserExit version{0, "ombrivale " + std::string(ombrivale::program_version) + "\n", ""};
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--version"}, {"-V"}, {"--workspace", "acme", "-V", "ls"}}) {
        SCOPED_TRACE(args.back());
        EXPECT_EQ(std::get<ParserExit>(parse_command_line(args)), version);
    }
}

// Root help must show each global option with its variable and default. The single substring
// "user-path" covers both hidden command names, so neither may appear.
TEST_F(CommandTree, RootHelpListsTheEnvironmentAndDefaultsButNoHiddenCommand) {
    auto help = std::get<ParserExit>(parse_command_line({"--help"})).out;
    for (const char* expected : {"--workspace WORKSPACE", "--api-url API_URL", "(Variável:OMBRIVALE_API_URL)",
                                 default_api, "--issuer ISSUER", default_issuer, "Issuer do Keycloak (realm)"})
        EXPECT_NE(help.find(expected), std::string::npos) << expected;
    EXPECT_EQ(help.find("user-path"), std::string::npos);
}

// The command paths a user can ask the help of, the root's included.
void visible_paths(const CLI::App& app, const std::vector<std::string>& path,
                   std::vector<std::vector<std::string>>& paths) {
    // The walk is pre-order: each command's path is recorded before its children, and the root is
    // recorded as the empty path.
    paths.push_back(path);
    // In CLI11, a subcommand with an empty group is left out of help, so this filter drops hidden
    // commands and collects only the ones a user can see.
    for (const CLI::App* sub : app.get_subcommands([](const CLI::App* s) { return !s->get_group().empty(); })) {
        auto longer = path;
        longer.push_back(sub->get_name());
        visible_paths(*sub, longer, paths);
    }
}

TEST_F(CommandTree, EveryHelpIsInPortuguese) {
    std::vector<std::vector<std::string>> paths;
    // The walk runs on the real tree, so any visible command added later is checked automatically.
    visible_paths(*command_tree(), {}, paths);
    // args is a copy, so appending "--help" leaves paths unchanged.
    for (auto args : paths) {
        args.push_back("--help");
        SCOPED_TRACE(::testing::PrintToString(args));
        auto exit = std::get<ParserExit>(parse_command_line(args));
        EXPECT_EQ(exit.status, 0);
        // The exact line, spacing included, checks both the translated description of the help
        // flag and the column width of the help formatter. Changing that width breaks this test
        // for every path.
        EXPECT_NE(exit.out.find("-h,--help                   Imprime esta ajuda e sai\n"), std::string::npos)
            << exit.out;
        expect_no_parser_english(exit.out);
    }
}

// A group called without a subcommand, including a call with no words at all, returns 255 and
// prints its usage on standard error instead of standard output.
TEST_F(CommandTree, AGroupCalledAloneShowsItsHelpOnStandardError) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* usage;
    };
    const Case cases[] = {
        {"bare call", {}, "Uso: ombrivale [OPÇÕES] SUBCOMANDO"},
        {"workspace", {"workspace"}, "Uso: ombrivale workspace [OPÇÕES] SUBCOMANDO"},
        {"credential", {"credential"}, "Uso: ombrivale credential [OPÇÕES] SUBCOMANDO"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto exit = std::get<ParserExit>(parse_command_line(c.args));
        EXPECT_EQ(exit.status, 255);
        EXPECT_EQ(exit.out, "");
        // The usage line may open standard error or follow an earlier line, such as the "falta o
        // subcomando" message.
        EXPECT_TRUE(exit.err.starts_with(c.usage) || exit.err.find(std::string("\n") + c.usage) != std::string::npos)
            << exit.err;
    }
}

}  // namespace
}  // namespace ombrivale::cli
