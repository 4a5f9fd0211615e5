#include "app/command_tree.h"

#include <algorithm>
#include <sstream>
#include <utility>

#include "app/parser_texts.h"
#include "config/defaults.h"
#include "text/utf8.h"

namespace ombrivale::cli {
namespace {

constexpr const char* global_group = "Opções globais";
constexpr const char* help_command = "help";
constexpr const char* help_path = "COMANDO";
constexpr const char* json_help = "Imprime só JSON no stdout";

// CLI11 cannot tell a help text given as a literal from a variable to bind, so texts go in as strings.
CLI::Option* add_flag(CLI::App& app, const std::string& name, const std::string& help) {
    return app.add_flag(name, help);
}

// Subcommands accept the root's global options (they fall through to it), so their help lists
// them too, after their own.
class HelpFormatter final : public CLI::Formatter {
public:
    std::string make_footer(const CLI::App* app) const override {
        const CLI::App* root = app;
        while (root->get_parent() != nullptr) root = root->get_parent();
        if (root == app) return Formatter::make_footer(app);
        auto globals = root->get_options([](const CLI::Option* opt) { return opt->get_group() == global_group; });
        return make_group(global_group, false, globals).substr(1) + Formatter::make_footer(app);
    }
};

// Every command with subcommands gets `help [COMANDO...]`, answered after parsing.
void add_help_subcommand(CLI::App& app) {
    app.add_subcommand(help_command, "Imprime esta ajuda ou a do subcomando dado")
        ->add_option(help_path, "O subcomando cuja ajuda imprimir")
        ->expected(0, CLI::detail::expected_max_vector_size)
        ->allow_extra_args();
}

void add_global_options(CLI::App& app) {
    app.add_option("--workspace", "Usa este workspace só neste comando, sem trocar o atual")
        ->type_name("WORKSPACE")
        ->group(global_group);
    app.add_option("--api-url", "Endereço da api")
        ->type_name("API_URL")
        ->envname("OMBRIVALE_API_URL")
        ->default_str(default_api_url)
        ->group(global_group);
    app.add_option("--issuer", "Issuer do Keycloak (realm)")
        ->type_name("ISSUER")
        ->envname("OMBRIVALE_ISSUER")
        ->default_str(default_issuer)
        ->group(global_group);
}

void add_connect(CLI::App& app) {
    auto* connect = app.add_subcommand(
        "connect",
        "Abre um acesso: o terminal interativo (no próprio terminal, como o ssh) ou, para área de trabalho e "
        "aplicação, a janela da sessão. Com `-c`, roda um comando num acesso de terminal e sai com o código de "
        "saída dele");
    connect
        ->add_option("ACESSO",
                     "Id, nome exato ou parte do nome do acesso, ou o link do acesso "
                     "(`ombrivale://connect/<workspace>/<id>`), que vale só neste comando. Com `-c`, só id, nome "
                     "exato ou link")
        ->type_name("")
        ->required();
    auto* command = connect
                        ->add_option("-c,--command",
                                     "Roda este comando no shell do device (PowerShell no Windows, shell de login no "
                                     "Linux), byte a byte, até 16 KiB; script maior vai pelo stdin. stdout e stderr "
                                     "remotos saem separados, e o stdin é repassado até o EOF")
                        ->type_name("COMANDO");
    add_flag(*connect, "-t", "Com `-c`, roda o comando num terminal (PTY): stdout e stderr chegam juntos")
        ->needs(command);
    connect
        ->add_option("-l",
                     "Usa a credencial guardada deste usuário (`usuário` ou `DOMÍNIO\\usuário`), como o `ssh -l`, no "
                     "lugar da credencial em uso do acesso. Veja `ombrivale credential ls`")
        ->type_name("USUARIO");
}

void add_workspace(CLI::App& app) {
    auto* workspace = app.add_subcommand("workspace", "Lista e troca o workspace atual");
    workspace->require_subcommand(1);
    add_flag(*workspace->add_subcommand("ls", "Lista os workspaces (o atual vem marcado com *)"), "--json", json_help);
    workspace->add_subcommand("use", "Troca o workspace atual")->add_option("ALIAS")->type_name("")->required();
    add_help_subcommand(*workspace);
}

void add_credential(CLI::App& app) {
    auto* credential =
        app.add_subcommand("credential", "Gerencia as credenciais guardadas do workspace (senha ou chave SSH)");
    credential->require_subcommand(1);
    add_flag(*credential->add_subcommand("ls", "Lista as credenciais guardadas: usuário, domínio, tipo e último uso"),
             "--json", json_help);

    auto* set = credential->add_subcommand("set",
                                           "Guarda ou troca uma credencial, por senha (a padrão) ou por chave SSH. "
                                           "Nenhum segredo é aceito como "
                                           "argumento");
    set->add_option("USUARIO", "Usuário da credencial")->type_name("")->required();
    auto* domain = set->add_option("--domain", "Domínio (só na senha; a chave não tem)")->type_name("DOMAIN");
    auto* password_stdin = add_flag(*set, "--password-stdin", "Lê a senha do stdin (sem TTY não há prompt)");
    auto* key_file =
        set->add_option("--key-file", "Importa esta chave SSH privada (`-` lê do stdin), para device Linux")
            ->type_name("ARQUIVO");
    add_flag(*set, "--passphrase-stdin", "Lê a passphrase da chave do stdin (com TTY, ela vem por prompt)")
        ->needs(key_file);
    domain->excludes(key_file);
    password_stdin->excludes(key_file);

    credential
        ->add_subcommand("generate",
                         "Gera um par de chaves SSH e imprime a chave pública, para o `authorized_keys` do device")
        ->add_option("USUARIO", "Usuário da credencial")
        ->type_name("")
        ->required();
    credential->add_subcommand("rm", "Remove uma credencial guardada (o id vem do `credential ls`)")
        ->add_option("ID")
        ->type_name("")
        ->required();
    add_help_subcommand(*credential);
}

void add_skill(CLI::App& app) {
    auto* skill = app.add_subcommand("skill",
                                     "Imprime as instruções de uso da CLI para agentes de IA (em inglês). `skill "
                                     "install` as instala para os agentes desta máquina");
    skill->require_subcommand(0, 1);
    skill->add_subcommand("install",
                          "Instala a skill em ~/.agents/skills (Codex, Cursor, Gemini CLI, GitHub Copilot, OpenCode…) "
                          "e a liga aos agentes que leem outra pasta (Claude Code, Windsurf, Goose, Kiro), como o "
                          "`npx skills add -g`");
    add_help_subcommand(*skill);
}

constexpr std::pair<std::string_view, Shell> shells[] = {{"bash", Shell::Bash},
                                                         {"elvish", Shell::Elvish},
                                                         {"fish", Shell::Fish},
                                                         {"powershell", Shell::Powershell},
                                                         {"zsh", Shell::Zsh}};

std::string unknown_shell(const std::string& name) { return name + " não é bash, elvish, fish, powershell nem zsh"; }

// The closed set of shells, refused in our words. Its description, "{bash,...}", is what the help
// and the completion scripts list.
CLI::Validator shell_check() {
    std::string names;
    for (const auto& [name, shell] : shells) names += (names.empty() ? "" : ",") + std::string(name);
    return CLI::Validator(
        [](std::string& value) {
            bool known = std::ranges::any_of(shells, [&value](const auto& entry) { return entry.first == value; });
            return known ? std::string() : unknown_shell(value);
        },
        "{" + names + "}");
}

void add_hidden_commands(CLI::App& app) {
    app.add_subcommand("__add-to-user-path",
                       "Uso interno do instalador do Windows: registra a pasta do programa no PATH do usuário")
        ->group("");
    app.add_subcommand("__remove-from-user-path",
                       "Uso interno do desinstalador do Windows: tira a pasta do programa do PATH do usuário")
        ->group("");
}

// --- from the parsed tree to Cli ---------------------------------------------------------------

// --- `--name=` with nothing after the "=" --------------------------------------------------------

// CLI11 reads `--name=` as `--name` alone and takes the next word as the value, so `connect a
// --command= b` would run `b`. Such an argument gets this byte appended before parsing, and every
// value read back loses it: a command line cannot hold a NUL byte, so no real value ends in one.
constexpr char empty_value_mark = '\0';

// The long names of the options that take a value, in every command of the tree.
void collect_valued_names(const CLI::App& app, std::vector<std::string>& names) {
    for (const CLI::Option* opt : app.get_options([](const CLI::Option* o) { return o->get_type_size_max() > 0; }))
        names.insert(names.end(), opt->get_lnames().begin(), opt->get_lnames().end());
    for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; }))
        collect_valued_names(*sub, names);
}

std::vector<std::string> mark_empty_values(const CLI::App& root, std::vector<std::string> args) {
    std::vector<std::string> valued;
    collect_valued_names(root, valued);
    for (std::string& arg : args) {
        if (arg == "--") break;  // what follows is positional, taken as typed
        if (!arg.starts_with("--") || arg.find('=') != arg.size() - 1) continue;
        if (std::ranges::find(valued, std::string_view(arg).substr(2, arg.size() - 3)) != valued.end())
            arg += empty_value_mark;
    }
    return args;
}

std::string unmarked(std::string value) {
    if (value.ends_with(empty_value_mark)) value.pop_back();
    return value;
}

// The tree promises these; a parse that lacks one is reported like a usage error.
const CLI::Option& option(const CLI::App& app, const std::string& name) {
    const CLI::Option* opt = app.get_option_no_throw(name);
    if (opt == nullptr) throw CLI::RequiredError(name);
    return *opt;
}

std::optional<std::string> optional_text(const CLI::App& app, const std::string& name) {
    const auto& opt = option(app, name);
    if (opt.count() == 0) return std::nullopt;
    return unmarked(opt.as<std::string>());
}

std::string text(const CLI::App& app, const std::string& name) {
    auto value = optional_text(app, name);
    if (!value) throw CLI::RequiredError(name);
    return std::move(*value);
}

// An address: the option, else its environment variable (already applied by the parser), else the
// built-in default.
std::string address(const CLI::App& app, const std::string& name) {
    const auto& opt = option(app, name);
    return opt.count() == 0 ? opt.get_default_str() : unmarked(opt.as<std::string>());
}

bool flag(const CLI::App& app, const std::string& name) {
    const auto& opt = option(app, name);
    return opt.count() > 0 && opt.as<bool>();
}

const CLI::App& selected(const CLI::App& app) {
    auto subs = app.get_subcommands();
    if (subs.empty()) throw CLI::RequiredError::Subcommand(1);
    return *subs.front();
}

Shell shell_named(const std::string& name) {
    for (const auto& [shell_name, shell] : shells)
        if (name == shell_name) return shell;
    throw CLI::ValidationError("SHELL", unknown_shell(name));
}

WorkspaceCmd workspace_cmd_of(const CLI::App& sub) {
    if (sub.get_name() == "ls") return workspace_cmd::Ls{flag(sub, "--json")};
    return workspace_cmd::Use{text(sub, "ALIAS")};
}

CredentialCmd credential_cmd_of(const CLI::App& sub) {
    const auto& name = sub.get_name();
    if (name == "ls") return credential_cmd::Ls{flag(sub, "--json")};
    if (name == "set")
        return credential_cmd::Set{text(sub, "USUARIO"), optional_text(sub, "--domain"), flag(sub, "--password-stdin"),
                                   optional_text(sub, "--key-file"), flag(sub, "--passphrase-stdin")};
    if (name == "generate") return credential_cmd::Generate{text(sub, "USUARIO")};
    return credential_cmd::Rm{text(sub, "ID")};
}

Cmd cmd_of(const CLI::App& sub) {
    const auto& name = sub.get_name();
    if (name == "login") return cmd::Login{};
    if (name == "logout") return cmd::Logout{};
    if (name == "ls") return cmd::Ls{flag(sub, "--json")};
    if (name == "connect")
        return cmd::Connect{text(sub, "ACESSO"), optional_text(sub, "--command"), flag(sub, "-t"),
                            optional_text(sub, "-l")};
    if (name == "workspace") return cmd::Workspace{workspace_cmd_of(selected(sub))};
    if (name == "credential") return cmd::Credential{credential_cmd_of(selected(sub))};
    if (name == "skill") {
        if (sub.get_subcommands().empty()) return cmd::Skill{};
        return cmd::Skill{SkillCmd::Install};
    }
    if (name == "completion") return cmd::Completion{shell_named(text(sub, "SHELL"))};
    if (name == "__add-to-user-path") return cmd::AddToUserPath{};
    return cmd::RemoveFromUserPath{};
}

Cli cli_of(const CLI::App& app) {
    return Cli{optional_text(app, "--workspace"), address(app, "--api-url"), address(app, "--issuer"),
               cmd_of(selected(app))};
}

// --- the parser's own answers --------------------------------------------------------------------

// The selected commands, root first.
std::vector<const CLI::App*> selected_path(const CLI::App& root) {
    std::vector<const CLI::App*> path{&root};
    for (auto subs = root.get_subcommands(); !subs.empty(); subs = subs.front()->get_subcommands())
        path.push_back(subs.front());
    return path;
}

std::string display_path(const std::vector<const CLI::App*>& path) {
    std::string name;
    for (const auto* app : path) {
        if (!name.empty()) name += ' ';
        name += app->get_name();
    }
    return name;
}

std::string help_text(const std::vector<const CLI::App*>& path) {
    const CLI::App* app = path.back();
    return app->get_formatter()->make_help(app, display_path(path), CLI::AppFormatMode::Normal);
}

// CLI11 2.1 lists the words a command did not expect last first, in an error named after that
// command; these are in the order typed.
CLI::ExtrasError unexpected(const std::vector<std::string>& words) {
    return CLI::ExtrasError(std::vector<std::string>(words.rbegin(), words.rend()));
}

CLI::ExtrasError in_typed_order(const CLI::App& root, const CLI::ExtrasError& error) {
    auto path = selected_path(root);
    auto raised_by = std::find_if(path.begin(), path.end(),
                                  [&error](const CLI::App* app) { return app->get_name() == error.get_name(); });
    if (raised_by == path.end() || (*raised_by)->remaining().empty()) return error;
    return unexpected((*raised_by)->remaining());
}

ParserExit usage_error(const CLI::App& app, const CLI::Error& error) {
    std::ostringstream out, err;
    app.exit(error, out, err);
    return ParserExit{255, out.str(), err.str()};
}

ParserExit parser_answer(const CLI::App& app, const CLI::Error& error) {
    std::ostringstream out, err;
    int status = app.exit(error, out, err);
    return ParserExit{status == 0 ? 0 : 255, out.str(), err.str()};
}

// `... help [COMMAND...]`: the help of the command that `help` belongs to, followed down the
// named subcommands.
ParserExit answer_help(const CLI::App& root, std::vector<const CLI::App*> path) {
    const CLI::App* help = path.back();
    path.pop_back();
    for (const auto& word : help->get_option(help_path)->results()) {
        auto next = path.back()->get_subcommands([&word](const CLI::App* sub) { return sub->get_name() == word; });
        if (next.empty() || word == help_command)
            return usage_error(root, CLI::ExtrasError(std::vector<std::string>{word}));
        path.push_back(next.front());
    }
    return ParserExit{0, help_text(path), ""};
}

// A group called without its subcommand: its help when nothing else was typed, else the parser's
// complaint about what was typed, or about the missing subcommand.
ParserExit answer_missing_subcommand(const CLI::App& root, const std::vector<std::string>& args,
                                     const CLI::Error& error) {
    auto path = selected_path(root);
    std::vector<std::string> typed;
    for (std::size_t i = 1; i < path.size(); ++i) typed.push_back(path[i]->get_name());
    if (typed == args) return ParserExit{255, "", help_text(path)};
    auto stray = path.back()->remaining();
    if (!stray.empty()) return usage_error(root, unexpected(stray));
    return usage_error(root, error);
}

bool missing_subcommand(const CLI::App& root) {
    const CLI::App* last = selected_path(root).back();
    return last->get_require_subcommand_min() > 0 && last->get_subcommands().empty();
}

}  // namespace

std::unique_ptr<CLI::App> command_tree() {
    auto app = std::make_unique<CLI::App>("Acessos do Ombrivale pela linha de comando", std::string(program_name));
    // Set before the subcommands exist: each one copies these from its parent.
    app->formatter(std::make_shared<HelpFormatter>());
    app->fallthrough();
    // Answered as soon as it is read, and only before the subcommand: a subcommand hands the
    // options it does not know to the root, which would otherwise print the version for them.
    const CLI::App* root = app.get();
    app->set_version_flag("-V,--version",
                          [root] {
                              if (!root->get_subcommands().empty())
                                  throw CLI::ExtrasError(std::vector<std::string>{"-V/--version"});
                              return std::string(program_name) + " " + std::string(program_version);
                          })
        ->trigger_on_parse();
    app->require_subcommand(1);
    add_global_options(*app);

    app->add_subcommand("login", "Entra com a conta Tarsel pelo navegador");
    app->add_subcommand("logout", "Encerra a sessão deste computador");
    add_flag(*app->add_subcommand("ls", "Lista os acessos do workspace"), "--json", json_help);
    add_connect(*app);
    add_workspace(*app);
    add_credential(*app);
    add_skill(*app);
    app->add_subcommand("completion", "Gera o completion do shell")
        ->add_option("SHELL")
        ->type_name("")
        ->required()
        ->check(shell_check());
    add_hidden_commands(*app);
    add_help_subcommand(*app);
    use_portuguese(*app);
    return app;
}

ParseOutcome parse_command_line(const std::vector<std::string>& args) {
    auto app = command_tree();
    if (!std::ranges::all_of(args, [](const std::string& arg) { return text::is_utf8(arg); }))
        return usage_error(*app, CLI::ValidationError("um ou mais argumentos não são UTF-8 válido"));
    try {
        std::vector<std::string> marked = mark_empty_values(*app, args);
        std::vector<std::string> reversed(marked.rbegin(), marked.rend());
        app->parse(reversed);
        auto path = selected_path(*app);
        if (path.back()->get_name() == help_command) return answer_help(*app, std::move(path));
        return cli_of(*app);
    } catch (const CLI::ExtrasError& error) {
        return usage_error(*app, in_typed_order(*app, error));
    } catch (const CLI::RequiredError& error) {
        if (missing_subcommand(*app)) return answer_missing_subcommand(*app, args, error);
        return usage_error(*app, error);
    } catch (const CLI::Error& error) {
        return parser_answer(*app, error);
    }
}

}  // namespace ombrivale::cli
