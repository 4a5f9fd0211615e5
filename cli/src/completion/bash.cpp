/*
 * Writes the bash completion function. It walks the words typed before the current one to find the
 * command key reached. It then offers that command's subcommands and choices, or its options.
 */
#include <sstream>

#include "completion/scripts.h"

namespace ombrivale::cli::completion {

std::string bash_script(std::string_view program, const std::vector<CommandEntry>& table) {
    const std::string function = "_" + std::string(program);
    std::ostringstream s;
    s << "# bash completion for " << program << "\n"
      << function << "() {\n"
      << "    local cur=\"${COMP_WORDS[COMP_CWORD]}\" cmd=" << posix_quote(program) << " skip= word i plain= opts=\n"
      << "    COMPREPLY=()\n"
      << "    for (( i = 1; i < COMP_CWORD; i++ )); do\n"
      << "        word=\"${COMP_WORDS[i]}\"\n"
      << "        if [[ -n $skip ]]; then skip=; continue; fi\n"
      << "        case \"$cmd::$word\" in\n";
    // Each arm either moves `cmd` to a subcommand's key or sets `skip`, so that an option's value
    // is not taken for a command word.
    write_posix_walk_arms(s, table);
    s << "        esac\n"
      << "    done\n"
      << "    [[ -n $skip ]] && return 0\n"
      << "    case \"$cmd\" in\n";
    for (const auto& entry : table)
        s << "        " << posix_quote(entry.key) << ") plain=" << posix_quote(joined(plain_words(entry), " "))
          << " opts=" << posix_quote(joined(option_names(entry), " ")) << " ;;\n";
    // Options are offered when the word starts with "-" or the command has no plain words. With -o
    // default, bash falls back to file names when nothing matches, and also after a value option,
    // which returned early.
    s << "    esac\n"
      << "    if [[ $cur == -* || -z $plain ]]; then plain=$opts; fi\n"
      << "    COMPREPLY=($(compgen -W \"$plain\" -- \"$cur\"))\n"
      << "}\n"
      << "complete -F " << function << " -o bashdefault -o default " << program << "\n";
    return s.str();
}

}  // namespace ombrivale::cli::completion
