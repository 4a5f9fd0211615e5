// The `credential` subcommands. Secrets never come from the command line: they are read from
// standard input, a key file or a hidden prompt, into buffers that are wiped however the command
// ends.
#include <unistd.h>

#include <string>
#include <variant>

#include "account/workspace.h"
#include "api/client.h"
#include "credential/credential.h"
#include "credential/explain.h"
#include "credential/output.h"
#include "credential/secret_input.h"
#include "identity/session.h"
#include "log/log.h"
#include "prompt/prompt.h"
#include "text/visible.h"
#include "variant/overloads.h"

namespace ombrivale::cli::credential {
namespace {

// What every subcommand works with once the login is resumed and the workspace chosen.
struct Call {
    const api::Client& client;
    const std::string& workspace;
    bool stdin_is_tty;
    std::ostream& out;
    std::ostream& err;
};

template <class T>
Result<T> explained(Result<T> result) {
    if (!result) return fail(explain(std::move(result).error()));
    return result;
}

// Refusals that need neither the login nor the service, so they come before either is touched.
Result<void> check_set_input(const credential_cmd::Set& set, bool stdin_is_tty) {
    if (set.key_file == "-" && set.passphrase_stdin)
        return fail("O stdin já leva a chave (--key-file -): a passphrase só pode vir por prompt.");
    if (!set.key_file && !stdin_is_tty && !set.password_stdin)
        return fail(
            "Sem terminal (TTY) para pedir a senha. Use --password-stdin (senha pelo stdin) ou --key-file <arquivo> "
            "para importar uma chave.");
    return {};
}

const char* log_line(const CredentialCmd& cmd) {
    return std::visit(Overloads{
                          [](const credential_cmd::Ls&) { return "comando: credential ls"; },
                          [](const credential_cmd::Set&) { return "comando: credential set"; },
                          [](const credential_cmd::Generate&) { return "comando: credential generate"; },
                          [](const credential_cmd::Rm&) { return "comando: credential rm"; },
                      },
                      cmd);
}

Result<void> list(const Call& call, const credential_cmd::Ls& ls) {
    const auto credentials = OMB_TRY(explained(call.client.list_credentials(call.workspace)));
    if (!credentials) return fail(not_configured_message);
    if (!ls.json) {
        print_credentials(call.out, *credentials);
        return {};
    }
    call.out << credentials_json_line(*credentials) << '\n';
    return {};
}

// The first source that applies: standard input when asked for; nothing without a terminal or
// when standard input already carried the key; else a hidden prompt that accepts no answer.
Result<SecretString> key_passphrase(const Call& call, const credential_cmd::Set& set) {
    if (set.passphrase_stdin) return read_stdin_secret();
    if (!call.stdin_is_tty || set.key_file == "-") return SecretString();
    return prompt::password("Passphrase da chave (Enter se não tiver)", prompt::Empty::Accepted);
}

Result<void> import_key(const Call& call, const credential_cmd::Set& set) {
    const SecretString key = OMB_TRY(read_key(*set.key_file));
    const SecretString passphrase = OMB_TRY(key_passphrase(call, set));
    auto saved = call.client.import_credential_key(call.workspace, set.username, key, passphrase);
    if (!saved) {
        Error error = explain(std::move(saved).error());
        // Without a terminal nobody was asked for a passphrase, so an encrypted key fails for
        // want of one; say how to give it.
        if (passphrase.empty() && !call.stdin_is_tty && !set.passphrase_stdin)
            return fail(
                std::move(error).context("Dica: para chave cifrada, passe a passphrase com --passphrase-stdin."));
        return fail(std::move(error));
    }
    call.out << "Chave importada para " << text::visible(saved->username) << ".\n";
    print_public_key(call.out, saved->fingerprint, saved->public_key);
    return {};
}

Result<SecretString> password(const credential_cmd::Set& set) {
    if (set.password_stdin) return read_stdin_secret();
    return prompt::password("Senha", prompt::Empty::Accepted);
}

Result<void> store_password(const Call& call, const credential_cmd::Set& set) {
    const SecretString secret = OMB_TRY(password(set));
    if (secret.empty()) return fail("A senha está vazia.");
    const auto saved = OMB_TRY(explained(
        call.client.change_credential_password(call.workspace, set.username, set.domain.value_or(""), secret)));
    call.out << "Credencial guardada para " << text::visible(saved.username) << ".\n";
    return {};
}

Result<void> set_credential(const Call& call, const credential_cmd::Set& set) {
    return set.key_file ? import_key(call, set) : store_password(call, set);
}

// Standard output carries the key alone, so `generate ... > key.pub` captures exactly it.
Result<void> generate(const Call& call, const credential_cmd::Generate& generate) {
    const auto saved = OMB_TRY(explained(call.client.generate_credential(call.workspace, generate.username)));
    if (!saved.public_key) return fail("a api não devolveu a chave pública.");
    print_public_key(call.out, std::nullopt, saved.public_key);
    call.out.flush();
    call.err << "Chave gerada para " << text::visible(saved.username)
             << ". Instale a chave pública no authorized_keys do usuário no device.\n";
    return {};
}

Result<void> remove(const Call& call, const credential_cmd::Rm& rm) {
    OMB_TRY(explained(call.client.remove_credential(call.workspace, rm.id)));
    call.out << "Credencial removida.\n";
    return {};
}

Result<void> run_subcommand(const Call& call, const CredentialCmd& cmd) {
    return std::visit(Overloads{
                          [&](const credential_cmd::Ls& ls) { return list(call, ls); },
                          [&](const credential_cmd::Set& set) { return set_credential(call, set); },
                          [&](const credential_cmd::Generate& gen) { return generate(call, gen); },
                          [&](const credential_cmd::Rm& rm) { return remove(call, rm); },
                      },
                      cmd);
}

}  // namespace

Result<void> run(const Config& config, const platform::Services& services, const std::optional<std::string>& workspace,
                 const CredentialCmd& cmd, std::ostream& out, std::ostream& err) {
    const bool stdin_is_tty = ::isatty(STDIN_FILENO) == 1;
    if (const auto* set = std::get_if<credential_cmd::Set>(&cmd)) OMB_TRY(check_set_input(*set, stdin_is_tty));

    const identity::Session session = OMB_TRY(identity::Session::resume(config, *services.keychain));
    const api::Client client{config, session.access_token};
    const std::string alias = OMB_TRY(cli::workspace(workspace, client));

    log::info("ombrivale_cli", log_line(cmd));
    return run_subcommand(Call{client, alias, stdin_is_tty, out, err}, cmd);
}

}  // namespace ombrivale::cli::credential
