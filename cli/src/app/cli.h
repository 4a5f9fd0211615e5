#pragma once

#include <optional>
#include <string>
#include <variant>

// The parsed command line as a plain value: what the command tree accepted, with every default
// already applied. Command bodies read it; none of them sees the parser.
namespace ombrivale::cli {

enum class Shell { Bash, Elvish, Fish, Powershell, Zsh };

namespace workspace_cmd {
struct Ls {
    bool json = false;
    bool operator==(const Ls&) const = default;
};
struct Use {
    std::string alias;
    bool operator==(const Use&) const = default;
};
}  // namespace workspace_cmd
using WorkspaceCmd = std::variant<workspace_cmd::Ls, workspace_cmd::Use>;

namespace credential_cmd {
struct Ls {
    bool json = false;
    bool operator==(const Ls&) const = default;
};
struct Set {
    std::string username;
    std::optional<std::string> domain;
    bool password_stdin = false;
    std::optional<std::string> key_file;  // "-" reads the key from standard input
    bool passphrase_stdin = false;
    bool operator==(const Set&) const = default;
};
struct Generate {
    std::string username;
    bool operator==(const Generate&) const = default;
};
struct Rm {
    std::string id;
    bool operator==(const Rm&) const = default;
};
}  // namespace credential_cmd
using CredentialCmd =
    std::variant<credential_cmd::Ls, credential_cmd::Set, credential_cmd::Generate, credential_cmd::Rm>;

enum class SkillCmd { Install };

namespace cmd {
struct Login {
    bool operator==(const Login&) const = default;
};
struct Logout {
    bool operator==(const Logout&) const = default;
};
struct Ls {
    bool json = false;
    bool operator==(const Ls&) const = default;
};
struct Connect {
    std::string access;
    std::optional<std::string> command;
    bool tty = false;
    std::optional<std::string> user;
    bool operator==(const Connect&) const = default;
};
struct Workspace {
    WorkspaceCmd sub;
    bool operator==(const Workspace&) const = default;
};
struct Credential {
    CredentialCmd sub;
    bool operator==(const Credential&) const = default;
};
struct Skill {
    std::optional<SkillCmd> sub;
    bool operator==(const Skill&) const = default;
};
struct Completion {
    Shell shell = Shell::Bash;
    bool operator==(const Completion&) const = default;
};
struct AddToUserPath {
    bool operator==(const AddToUserPath&) const = default;
};
struct RemoveFromUserPath {
    bool operator==(const RemoveFromUserPath&) const = default;
};
}  // namespace cmd
using Cmd = std::variant<cmd::Login, cmd::Logout, cmd::Ls, cmd::Connect, cmd::Workspace, cmd::Credential, cmd::Skill,
                         cmd::Completion, cmd::AddToUserPath, cmd::RemoveFromUserPath>;

struct Cli {
    std::optional<std::string> workspace;  // --workspace: this command only, the current one stays
    std::string api_url;                   // option, else OMBRIVALE_API_URL, else the built-in address
    std::string issuer;                    // option, else OMBRIVALE_ISSUER, else the built-in address
    Cmd cmd;
    bool operator==(const Cli&) const = default;
};

}  // namespace ombrivale::cli
