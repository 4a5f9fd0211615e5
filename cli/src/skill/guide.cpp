/*
 * Holds the guide for AI coding agents as one compile-time string and returns it as a view, so
 * printing and installing always get the same bytes. The text opens with a front-matter block
 * between two `---` lines that gives the guide's name and says when to use it. Markdown sections
 * follow on help, login, discovery, connecting, running commands, credentials, exit codes and
 * safety rules. Its statements about options, JSON fields, limits and exit statuses are plain text
 * here, so a change in how the CLI behaves needs a matching edit of this text.
 */
#include "skill/guide.h"

namespace ombrivale::cli::skill {
namespace {

// The custom delimiter GUIDE lets the text hold quotes, backslashes and parentheses without ending
// the literal. The first byte is the first `-` and the last is the newline just before `)GUIDE"`,
// so any edit here, whitespace included, changes the installed SKILL.md byte for byte. Backticks,
// pipes and `#` headings are Markdown for the reader, not C++ escapes. The exit-code table tells
// agents that 255 is every failure of the program itself and 1-254 the remote status, so it has to
// stay in step with those codes.
constexpr std::string_view text = R"GUIDE(---
name: ombrivale
description: "Use the ombrivale CLI to run commands and scripts on Ombrivale devices and to list and open their accesses (remote desktops, published apps, terminals). Use when the user asks to run something on, inspect, find, open or connect to a device or access in Ombrivale, or manage its saved credentials."
---

# ombrivale

`ombrivale` lists the accesses of an Ombrivale workspace and opens them. An access is a
connection to a device; its type is `rdp` (a remote desktop), `app` (a published application)
or `terminal` (a shell on the device).

This guide ships inside the `ombrivale` executable. `ombrivale skill install` installs or
refreshes it for every agent on this machine (the shared `~/.agents/skills` folder, plus Claude
Code and the other agents that read a folder of their own). Run it again after the application
updates, so the guide keeps matching the CLI.

## Learn the current CLI

The installed executable is the authority on syntax, not this guide and not your memory. Start
with:

```sh
ombrivale --help
ombrivale connect --help
ombrivale workspace --help
ombrivale credential --help
```

Help and `ombrivale --version` exit with 0. Never guess an option: if help does not list it, it
does not exist.

## Login is human

Only the person runs `ombrivale login`; it opens a browser to sign in. As an agent, never run
`ombrivale login` and never ask for a password. Reuse the stored session. When a command fails
because there is no session or it expired ("Rode `ombrivale login`"), tell the person to log in
and stop.

## Discover accesses

Always discover with JSON and use the returned `id`:

```sh
ombrivale workspace ls --json
ombrivale ls --json
ombrivale --workspace <alias> ls --json
```

- `workspace ls --json` prints one line: an array of objects with `alias`, `name` (or null) and
  `current` (true for the current workspace).
- `ls --json` prints one line: an array of objects with `id`, `name`, `type` (`rdp`, `app` or
  `terminal`), `platform` (or null), `online`, `favorite`, `credential` (null when the access
  has no credential in use, else `id`, `username`, `domain`), `category` (or null) and `link`.
- `link` is the access link, `ombrivale://connect/<workspace>/<id>`; it names the workspace
  and the access together.

`--workspace <alias>` applies to one command only. `ombrivale workspace use <alias>` changes the
current workspace for later commands: run it only when the person asks. The current workspace is
shared with the desktop application and may change at any time, so pin every command with
`--workspace <alias>` or use a link.

## Connect

```sh
ombrivale connect <id>
ombrivale connect "ombrivale://connect/<workspace>/<id>"
```

- The target may be an id, an exact name or a link. A link's workspace wins over `--workspace`
  and is not saved as the current one. A name that matches several accesses fails; use the id.
- A `terminal` access opens an interactive terminal and needs a terminal (TTY). Agents use `-c`
  instead (below).
- An `rdp` or `app` access opens the session window. Without a terminal it needs a saved
  credential and never prompts.

## Run commands

`-c` has the contract of `ssh host cmd`:

```sh
ombrivale connect <id> -c 'df -h /'
```

- With `-c`, the target must be an id, an exact name or a link (no partial names).
- `-c` is the only way to pass a command. The text is at most 16 KiB, is sent byte for byte and
  is run by the device's shell: quote it once, with single quotes.
- Remote standard output and standard error stay separate; local standard input is forwarded
  until end of input; the exit status is the remote one.
- Without a terminal and without a credential in use, it fails with 255. Pick a saved credential
  with `-l <username>` or `-l 'DOMAIN\username'`.
- `-t` runs the command in a pseudo-terminal; standard output and error then arrive mixed.
- `-c` works only on `terminal` accesses.
- The shell follows the device platform: on `linux`, the target user's login shell; on `windows`,
  PowerShell.
- Send larger or tricky scripts through standard input:

  ```sh
  ombrivale connect <id> -c 'bash -s' < script.sh
  ombrivale connect <id> -c '-' < script.ps1
  ```

- A session idle for 60 minutes is closed (exit 255). Detach long jobs on the device (`nohup`
  and poll for the result; on Windows, a scheduled task).
- Ctrl-C ends the remote session and exits with 130.

## Credentials

Credentials are saved per person and per workspace. The service never returns a secret; it only
uses the credential when connecting.

```sh
ombrivale credential ls --json
ombrivale credential set <username> --domain <domain> --password-stdin
ombrivale credential set <username> --key-file <path> --passphrase-stdin
ombrivale credential generate <username>
ombrivale credential rm <id>
```

- Secrets go only through standard input or the interactive prompt, never as arguments, in
  files you create, or in logs.
- Save a credential only when the person asks for it.
- `generate` prints only the public key, for the device's `authorized_keys`.
- `rm` needs the `id` from `credential ls`.
- When an access has no credential in use, pass `-l <username>` on every `connect`.

## Exit codes

| Code | Meaning |
|---|---|
| 0 | success (help and version included) |
| 1-254 | the remote command's or remote shell's status (128+n after signal n on Linux) |
| 130 | interrupted with Ctrl-C |
| 255 | failure of `ombrivale` itself: bad arguments, no session, unknown, partial or ambiguous access, no terminal, no saved credential, device unavailable, logon refused, closed by inactivity, outdated program, agent too old for `-c` |

Error messages go to standard error. Treat any non-zero status as a failure.

## Safety rules

- Ask before destructive actions and before replacing a saved credential.
- Never print or log secrets.
- Do not run `login`, `logout` or `workspace use` unless the person asks.
- Use only accesses the person named or approved.
- Do not retry a failed `connect` in a loop.
- Show state-changing remote commands to the person for approval before running them.
- Never put a secret in the `-c` text: the command text is recorded in the workspace's audit
  trail (its input and output are not).
)GUIDE";

}  // namespace

// The view points at a string with static storage, so it stays valid for the whole run and nothing
// is copied. Its size counts the text without the terminating null, so that null never reaches an
// output.
std::string_view guide() { return text; }

}  // namespace ombrivale::cli::skill
