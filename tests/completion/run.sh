#!/usr/bin/env bash
# Loads the completion scripts that `ombrivale completion <shell>` prints into the real shells
# (bash, zsh, fish, elvish) and checks that completing a subcommand and an option works in each;
# the PowerShell script, for want of PowerShell here, gets a structural check.
# Usage: tests/completion/run.sh path/to/ombrivale
set -euo pipefail

exe="${1:?usage: $0 path/to/ombrivale}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

# check NAME EXPECTED OUTPUT: EXPECTED must be one whole line of OUTPUT.
check() {
    if grep -qxF -- "$2" <<<"$3"; then
        echo "ok   $1"
    else
        echo "FAIL $1: expected '$2' among:"
        sed 's/^/     /' <<<"$3"
        failures=$((failures + 1))
    fi
}

require() {
    command -v "$1" >/dev/null 2>&1 && return 0
    echo "FAIL $1 is not installed"
    failures=$((failures + 1))
    return 1
}

for shell in bash zsh fish elvish powershell; do
    "$exe" completion "$shell" >"$work/$shell"
done

# bash: the function that `complete -p` names, called as readline would, with COMP_WORDS.
bash_complete() {
    bash --norc --noprofile -c '
        source "$1"; shift
        function=$(complete -p ombrivale | sed -E "s/.* -F ([^ ]+) .*/\1/")
        COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
        "$function"
        printf "%s\n" "${COMPREPLY[@]}"' _ "$work/bash" "$@"
}
check "bash: subcommand" workspace "$(bash_complete ombrivale wor)"
check "bash: option" --json "$(bash_complete ombrivale ls --j)"
check "bash: past a global option's value" use "$(bash_complete ombrivale --workspace acme workspace u)"
check "bash: closed value" fish "$(bash_complete ombrivale completion f)"

# zsh: registered through compinit's compdef; the candidates are caught where _describe gets them.
if require zsh; then
    zsh_complete() {
        zsh -f -c '
            script=$1; shift
            autoload -Uz compinit && compinit -u -D
            source "$script"
            print -r -- "registered:$_comps[ombrivale]"
            _describe() { local e; for e in "${(@P)${@[-1]}}"; do print -r -- "${e%%:*}"; done; }
            words=("$@"); CURRENT=$#
            _ombrivale' _ "$work/zsh" "$@"
    }
    check "zsh: registered" "registered:_ombrivale" "$(zsh_complete ombrivale '')"
    check "zsh: subcommand" workspace "$(zsh_complete ombrivale wor)"
    check "zsh: option" --json "$(zsh_complete ombrivale ls --j)"
    check "zsh: past a global option's value" use "$(zsh_complete ombrivale --workspace acme workspace u)"
fi

# fish: its own completion engine, asked with `complete -C`.
if require fish; then
    fish_complete() {
        SCRIPT="$work/fish" LINE="$1" fish --no-config -c 'source $SCRIPT; complete -C $LINE' | cut -f1
    }
    check "fish: subcommand" workspace "$(fish_complete 'ombrivale wor')"
    check "fish: option" --json "$(fish_complete 'ombrivale ls --j')"
    check "fish: past a global option's value" use "$(fish_complete 'ombrivale --workspace acme workspace u')"
fi

# elvish: the line editor exists only in an interactive shell, so the completer function the script
# hands to it is called directly, with the words the editor would pass.
if require elvish; then
    elvish_complete() {
        local call="complete-ombrivale" word
        for word in "$@"; do call+=" '${word//\'/\'\'}'"; done
        { grep -v '^set edit:completion:arg-completer' "$work/elvish"; echo "$call | each {|c| echo \$c }"; } \
            >"$work/elvish-call.elv"
        elvish -norc "$work/elvish-call.elv"
    }
    check "elvish: registered" "set edit:completion:arg-completer[ombrivale] = \$complete-ombrivale~" \
        "$(cat "$work/elvish")"
    check "elvish: subcommand" workspace "$(elvish_complete ombrivale wor)"
    check "elvish: option" --json "$(elvish_complete ombrivale ls --j)"
    check "elvish: past a global option's value" use "$(elvish_complete ombrivale --workspace acme workspace u)"
fi

# PowerShell: the completer is registered and names every subcommand the bash script knows.
powershell="$(cat "$work/powershell")"
check "powershell: registered" "Register-ArgumentCompleter -Native -CommandName 'ombrivale' -ScriptBlock {" \
    "$powershell"
for name in $(sed -nE "s/^ *'[a-z_]+::([a-z-]+)'\) cmd=.*/\1/p" "$work/bash" | sort -u); do
    if grep -qF "'$name' = 'ombrivale" <<<"$powershell"; then
        echo "ok   powershell: names $name"
    else
        echo "FAIL powershell: $name missing"
        failures=$((failures + 1))
    fi
done

if [ "$failures" -gt 0 ]; then
    echo "$failures completion check(s) failed"
    exit 1
fi
echo "all completion checks passed"
